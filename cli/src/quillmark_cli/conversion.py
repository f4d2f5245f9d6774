"""Converting inputs into packages, in this process or in worker processes;
results come back in input order either way."""

from dataclasses import dataclass, field
from pathlib import Path
from typing import List, Optional

from quillmark_cli.errors import BAD_INPUT_STATUS, FAILED_STATUS, OUT_OF_MEMORY, InputError
from quillmark_cli.input.describing import describe, source_markdown  # noqa: F401 - the command's steps
from quillmark_cli.input.reading import read_file, read_standard_input
from quillmark_cli.output.streams import STDIN, was_closed

OK, FAILED, BAD_INPUT = 0, FAILED_STATUS, BAD_INPUT_STATUS
MARKDOWN_SUFFIXES = (".md", ".markdown")


@dataclass
class Outcome:
    status: int
    message: Optional[str] = None  # one line, for a failed input
    data: Optional[bytes] = None
    file_name: Optional[str] = None  # the name the generator gave its File
    warnings: List[str] = field(default_factory=list)  # lines about what the input lost
    where: Optional[str] = None  # the place in the input the message names, for bad input
    even_record_block: bool = False  # the record block must fall on an even page: its pages are counted
    even_if_rendered: bool = False  # the record block falls on an even page where the pages are rendered (PDF)
    record_block: bool = False  # a record block, tightened where it would spill onto a page alone (PDF)


@dataclass
class Source:
    """An input: its path (or its bytes, for standard input), its format and
    the name messages give it."""
    path: Optional[Path]
    data: Optional[bytes]
    markdown_format: bool
    name: str
    reads_files: bool = True  # whether files the input names (a seal's picture, attachments, pictures) are read
    max_elements: Optional[int] = None  # the server's bound on a document's blocks; the command has none
    draft: Optional[str] = None  # a draft's kind (text, docx, legacy): it becomes Markdown by recognition
    normalise_punctuation: bool = False  # half-width punctuation in Chinese text made full-width
    uploads: Optional[dict] = None  # UploadedFiles: where those names lead when no file is read

    def read(self):
        return self.data if self.data is not None else read_file(self.path)

    @property
    def folder(self):
        """Where the paths the input gives start (the UploadedFiles sent with
        it, or None, where no file may be read)."""
        if not self.reads_files:
            return self.uploads
        return self.path.parent if self.path is not None else Path()


def is_markdown(path, input_format):
    if input_format is not None:
        return input_format == "markdown"
    return path is not STDIN and path.suffix.lower() in MARKDOWN_SUFFIXES


def source_of(path, name, input_format, normalise_punctuation=False):
    """The Source for an input (a Path or STDIN); standard input is read
    now, once."""
    from quillmark_cli.input.drafts.kinds import draft_kind

    draft = draft_kind(path, input_format, path is STDIN)
    markdown_format = draft is not None or is_markdown(path, input_format)
    if path is STDIN:
        if was_closed(STDIN):
            raise InputError(None, "cannot read: it is closed")
        return Source(None, read_standard_input(), markdown_format, name, draft=draft,
                      normalise_punctuation=normalise_punctuation)
    return Source(path, None, markdown_format, name, draft=draft, normalise_punctuation=normalise_punctuation)


def _check_lines(source):
    """Refuses Markdown of more non-blank lines than `source.max_elements`
    before it is parsed: parsing costs what its blocks cost, and a block
    takes a line at least."""
    if source.max_elements is None or not source.markdown_format or source.data is None or source.draft:
        return  # a draft's lines are not the Markdown's: its blocks are counted once described
    lines = sum(1 for line in source.data.splitlines() if line.strip())
    if lines > source.max_elements:
        raise InputError(None, "%d lines that are not blank, more than the server converts in one request (%d "
                         "blocks, --max-elements)" % (lines, source.max_elements))


def load(source, description, template=None, markdown=None):
    """The Loaded input from the description `source` became."""
    from quillmark_cli.input.loading import load_description

    return load_description(description, template, markdown, converted=source.markdown_format)


def convert(source, template, markdown):
    """One Source into an Outcome."""
    try:
        return _convert(source, template, markdown)
    except MemoryError:
        pass
    # Out of the handler, what was built for the input is freed (the
    # traceback held it), and the rest of a batch can go on.
    return Outcome(FAILED, OUT_OF_MEMORY + " converting it")


def _convert(source, template, markdown):
    from quillmark_cli.input.loading import load_checked
    from quillmark_cli.input.official_files import read_official_files
    from quillmark_cli.input.picture_sources import read_pictures
    from quillmark_cli.input.validation import check_input

    warnings = []
    try:
        # The one way through input/: read and described by the reader for
        # its kind, checked once, loaded once, then the files it names read.
        _check_lines(source)
        description, warnings = describe(source, template)
        description, checked = check_input(description, template, source.markdown_format, source.max_elements)
        loaded = load_checked(description, checked, markdown, converted=source.markdown_format)
        files = read_official_files(loaded.official, source.folder, loaded.template, source.markdown_format)
        objects = dict(read_pictures(loaded.objects, source.folder, files.warnings), **files.objects)
    except InputError as error:
        return Outcome(error.status, str(error), warnings=warnings, where=error.where)
    del description  # not kept while the package is made
    warnings = warnings + ["%s: %s" % (source.name, line) for line in files.warnings + _replaced_signatures(loaded) +
                           _unsigned(loaded, source.markdown_format)]

    # Imported here so that --help and --print-schema work without the modules.
    from tolvek.doc.generator.generate.generators.quillmark import Quillmark

    from quillmark_cli.official.layout import DoesNotFit, lay_out
    from quillmark_cli.official.record_block_page import has_record_block
    from quillmark_cli.official.roles import styles_of

    try:
        generator = Quillmark(loaded.config)
        result = generator.generate(loaded.document, loaded.template)
        attachments = [None if text is None else generator.generate(text, loaded.template).data
                       for text in files.attachments]
        data = lay_out(result.data, loaded.page, loaded.official, styles_of(loaded.document), files.seal_image,
                       attachments, objects)
        block = loaded.page is not None and has_record_block(data)
        even = block and loaded.page.record_block == "even"
        even_if_rendered = block and loaded.page.record_block is None
    except DoesNotFit as error:  # the input asks for more than a page holds
        if error.where == "page":  # the template's page, not a key of official
            where = "template: page" if source.markdown_format else "template.page"
        else:
            where = ("front matter: official: %s" if source.markdown_format else "official.%s") % error.where
        return Outcome(BAD_INPUT, str(InputError(where, error.message)), warnings=warnings, where=where)
    except MemoryError:
        raise
    except Exception as error:  # reported with its type, as the generator or the layout raised it
        return Outcome(FAILED, "%s: %s" % (type(error).__name__, error), warnings=warnings)
    return Outcome(OK, data=data, file_name=result.name, warnings=warnings, even_record_block=even,
                   even_if_rendered=even_if_rendered, record_block=block)


def _unsigned(loaded, markdown):
    """A warning for a signer's title that no signature block takes: it
    stands beside the signature stamp at the signature, and a text without
    one (its closing lines in the style 落款) prints it nowhere."""
    if not (loaded.official or {}).get("signer_title"):
        return []
    if any(element.style_name == "落款" and (element.text or "").strip() for element in loaded.document.elements):
        return []
    where = "front matter: official: signer_title" if markdown else "official.signer_title"
    how = ("closing lines ending in a date, or quoted lines at the end with styles: quote: 落款" if markdown
           else "closing paragraphs in the style 落款")
    return ["%s: not printed: the text has no signature block (%s)" % (where, how)]


def _replaced_signatures(loaded):
    """A warning for signature lines that a signer's signature stamp takes
    the place of (the signer's title and the stamp stand there instead)."""
    if (loaded.official or {}).get("seal") != "signature":
        return []
    lines = [element.text for element in loaded.document.elements
             if element.style_name == "落款" and (element.text or "").strip()]
    if len(lines) < 2:
        return []
    return ["official.seal: signature: the signer's title and signature stamp take the place of %s" %
            "，".join(repr(text) for text in lines[:-1])]


def prepare_workers(sources):
    """Imports, before the workers are forked, what converting the sources
    needs: the workers then share it instead of each importing it again."""
    from quillmark_cli.input.schema import load_schema_validators

    if not all(source.markdown_format for source in sources):
        load_schema_validators()  # Markdown descriptions are not validated again
    if any(source.markdown_format for source in sources):
        import quillmark_cli.input.markdown.converter  # noqa: F401
    import quillmark_cli.input.loading  # noqa: F401
    import quillmark_cli.official.layout  # noqa: F401
    import tolvek.doc.generator.generate.generators.quillmark  # noqa: F401


def outcomes(sources, template, markdown, workers):
    """Outcome of each source, in order, converting up to `workers` at once."""
    tasks = [(source, template, markdown) for source in sources]
    if workers <= 1:
        for task in tasks:
            yield convert(*task)
        return
    from quillmark_cli.running.workers import WorkerDied, WorkerPool

    prepare_workers(sources)

    with WorkerPool(workers, convert) as pool:
        for result in pool.results(tasks):
            yield Outcome(FAILED, str(result)) if isinstance(result, WorkerDied) else result
