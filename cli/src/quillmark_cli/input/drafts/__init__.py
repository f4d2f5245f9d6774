"""Drafts: the files a clerk has (a Word package, an old .doc/.wps/.rtf/.odt,
a text) read into DraftParagraphs for recognition (input/recognition), one
reader per kind."""
