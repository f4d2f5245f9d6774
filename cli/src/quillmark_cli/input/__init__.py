"""Reading an input into what the generator takes, one way whatever its
kind: read and described, checked, loaded, then the files it names read.

- read: a file (or standard input) is read as bytes (`reading`) and the
  reader for its kind makes the one description, the JSON value the schema
  describes (`describing`): JSON is parsed (`json_parsing`), Markdown is
  converted (`markdown`), a draft is read (`drafts`) and recognised
  (`recognition`) into Markdown that is then converted;
- checked: once (`validation`): its size, the schema (`schema`), the
  template it is written with (`templates`), the style names
  (`style_checks`) and the fields its format takes (`official_formats`);
- loaded: once, into the host's model objects (`loading`), the tables and
  pictures taken out for the layout (`objects`);
- files: the seal's picture and the attachments' texts (`official_files`,
  each text taking the same way of its own) and the pictures
  (`picture_sources`).
"""
