"""What a draft's paragraphs are: a clerk's draft (a Word package, a text,
or Markdown written without the command's own marks) read paragraph by
paragraph and taken apart into the masthead's fields, the title, the
addressees, the headings and the body, the attachment list, the signature
and date, the note and the record block, by the rules docs/drafts.md lists.

Readers describe a draft as DraftParagraphs (paragraphs), `recognise`
decides (recognise), and the result is written as Markdown
(markdown_writing) for the Markdown converter, so that a draft becomes the
same description a Markdown input does and `--print-markdown` can show it.
"""
