"""`quillmark check FILE`: an official document measured against the
measurable rules of its format. What the file says (page set-up, grid,
each paragraph's face, size, colour, indents, numbering) is read from the
package (`package`); what only the printed page says (positions, ink,
pages) from its PDF (`pages`), rendered by LibreOffice where the input is
not a PDF already (`sources`). One module per group of rules (`rules/`)
turns both into results (`outcome`), said in the reader's language
(`wording`) by `report`."""
