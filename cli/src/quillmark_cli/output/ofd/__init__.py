"""OFD output (GB/T 33190-2016): the pages of the PDF LibreOffice rendered,
written as an OFD package, so that OFD and PDF are the same pages by
construction.

The PDF is read with pypdfium2 (`pages`: characters with their origins,
fonts, sizes and colours; paths; images; the metadata and the outline),
the faces it used are embedded as subsets (`fonts`), each page becomes a
Content.xml (`content`), and the package's entry, document and resource
files are written around them (`package`), with the IDs and the resource
table kept in one place (`resources`). `convert.to_ofd` is the entry.
"""
