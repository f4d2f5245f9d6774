"""Tables (GitHub's pipe tables): a table element of the header's cells and
the body's rows, each column aligned as its delimiter row says (`:--`,
`:-:`, `--:`; none: the layout aligns numbers right). A cell keeps its
emphasis, links and line breaks (`<br>`); a picture in a cell is its
alternative text. The paragraph right above a table whose text begins with
表 and a number is its title (see input/objects)."""

_ALIGNMENTS = {"text-align:left": "left", "text-align:center": "center", "text-align:right": "right"}


def table(converter, tokens, index, containers):
    line = tokens[index].map[0] + 1
    header, rows, row, align = [], [], [], []
    in_header = False
    while tokens[index].type != "table_close":
        token = tokens[index]
        if token.type == "thead_open":
            in_header = True
        elif token.type == "th_open":
            align.append(_ALIGNMENTS.get(token.attrGet("style") or ""))
        elif token.type == "inline":
            row_line = token.map[0] + 1 if token.map else line
            row.append(cell_runs(converter.inline(token, row_line, False)))
        elif token.type == "tr_close":
            if in_header:
                header, in_header = row, False
            else:
                rows.append(row)
            row = []
        index += 1
    element = {"type": "table", "header": header, "rows": rows}
    if any(align):
        element["align"] = align
    converter.append(element, line)
    return index


def cell_runs(pieces):
    """A cell's pieces as runs: text with its emphasis and link."""
    runs = []
    for piece in pieces:
        run = {"text": piece.text}
        for name, value in (("bold", piece.bold), ("italic", piece.italic), ("underline", piece.underline)):
            if value:
                run[name] = True
        if piece.url:
            run["link"] = piece.url
        if runs and {k: v for k, v in runs[-1].items() if k != "text"} == {k: v for k, v in run.items() if k != "text"}:
            runs[-1]["text"] += piece.text
        else:
            runs.append(run)
    return runs
