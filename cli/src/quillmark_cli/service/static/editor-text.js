// The page's words and the front matter's lines. Words: the page's
// catalogue (the server puts it on <html>), looked up by the English
// message. Lines: the form writes the `official` keys of the front matter
// itself, line by line, so that the rest of the text (its comments, its
// other keys) stays as the clerk wrote it; the server reads the YAML back.
"use strict";

var Quillmark = {};

(function () {
  var root = document.documentElement;
  var catalogue = JSON.parse(root.getAttribute("data-catalogue") || "{}");
  Quillmark.language = root.getAttribute("data-language") || "zh_CN";
  Quillmark.acceptLanguage = Quillmark.language === "en" ? "en" : "zh-CN, zh";

  // The message in the page's language, with each %s replaced by the next value.
  Quillmark.t = function (message) {
    var values = Array.prototype.slice.call(arguments, 1);
    return (catalogue[message] || message).replace(/%s/g, function () {
      return values.length ? String(values.shift()) : "";
    });
  };

  var SPECIAL = /^(true|false|yes|no|on|off|null|~|y|n)$/i;

  // A YAML scalar: as it is where YAML reads it back as the same text
  // (Chinese text mostly is), in double quotes (JSON's, which YAML reads) else.
  function scalar(value, inFlow, isDate) {
    var text = String(value);
    if (isDate && /^\d{4}-\d{2}-\d{2}$/.test(text)) {
      return text;
    }
    var plain = text !== "" && text.trim() === text && !SPECIAL.test(text) &&
      !/^[-?:,\[\]{}#&*!|>'"%@`\d.+]/.test(text) && !/[:#\n\t]/.test(text) &&
      !(inFlow && /[,\[\]{}]/.test(text));
    return plain ? text : JSON.stringify(text);
  }
  Quillmark.scalar = scalar;

  // The lines (without the key's indent) of `key: value`; null for no value.
  Quillmark.yamlLines = function (key, value, isDate) {
    if (value === null || value === undefined || value === "" || (Array.isArray(value) && !value.length)) {
      return null;
    }
    if (!Array.isArray(value)) {
      return [key + ": " + scalar(value, false, isDate)];
    }
    if (value.every(function (item) { return typeof item === "string"; })) {
      return [key + ": [" + value.map(function (item) { return scalar(item, true); }).join(", ") + "]"];
    }
    var lines = [key + ":"];
    value.forEach(function (item) {
      if (typeof item === "string") {
        lines.push("  - " + scalar(item));
        return;
      }
      var first = true;
      Object.keys(item).forEach(function (name) {
        lines.push((first ? "  - " : "    ") + name + ": " + scalar(item[name]));
        first = false;
      });
    });
    return lines;
  };

  function indent(line) {
    return line.match(/^ */)[0].length;
  }

  function blank(line) {
    return /^\s*(#.*)?$/.test(line);
  }

  // {open, close}: the lines of the front matter's --- fences, or null.
  function fences(doc) {
    if (!/^---\s*$/.test(doc.getLine(0) || "")) {
      return null;
    }
    for (var line = 1; line < doc.lineCount(); line++) {
      if (/^(---|\.\.\.)\s*$/.test(doc.getLine(line))) {
        return {open: 0, close: line};
      }
    }
    return null;
  }
  Quillmark.fences = fences;

  // Sets the `official` key to the lines `lines` (or removes it, for null)
  // in the CodeMirror document `doc`; adds the front matter and the
  // `official:` mapping where the text has none. False where the mapping is
  // written in a way the page does not edit (on one line).
  Quillmark.setOfficial = function (doc, key, lines) {
    var fence = fences(doc);
    if (!fence) {
      if (!lines) {
        return true;
      }
      doc.replaceRange("---\nofficial:\n" + lines.map(function (l) { return "  " + l; }).join("\n") + "\n---\n\n",
                       {line: 0, ch: 0});
      return true;
    }
    var official = -1;
    for (var line = 1; line < fence.close; line++) {
      if (/^official:/.test(doc.getLine(line))) {
        official = line;
        break;
      }
    }
    if (official < 0) {
      if (lines) {
        doc.replaceRange("official:\n" + lines.map(function (l) { return "  " + l; }).join("\n") + "\n",
                         {line: fence.close, ch: 0});
      }
      return true;
    }
    if (!/^official:\s*(#.*)?$/.test(doc.getLine(official))) {
      return false;
    }
    // The mapping's lines: up to the next line at the left margin.
    var end = official + 1, childIndent = null;
    while (end < fence.close && (blank(doc.getLine(end)) || indent(doc.getLine(end)) > 0)) {
      if (childIndent === null && !blank(doc.getLine(end))) {
        childIndent = indent(doc.getLine(end));
      }
      end++;
    }
    childIndent = childIndent || 2;
    var pad = new Array(childIndent + 1).join(" ");
    var start = -1, stop = -1;
    var keyLine = new RegExp("^" + pad + key.replace(/[^\w]/g, "\\$&") + "\\s*:");
    for (line = official + 1; line < end; line++) {
      if (keyLine.test(doc.getLine(line))) {
        start = line;
        stop = line + 1;
        while (stop < end && !blank(doc.getLine(stop)) && indent(doc.getLine(stop)) > childIndent ||
               stop < end && /^\s*$/.test(doc.getLine(stop)) && stop + 1 < end &&
               indent(doc.getLine(stop + 1)) > childIndent) {
          stop++;
        }
        break;
      }
    }
    var text = lines ? lines.map(function (l) { return pad + l; }).join("\n") + "\n" : "";
    if (start < 0) {
      var at = end;
      while (at > official + 1 && /^\s*$/.test(doc.getLine(at - 1))) {
        at--;
      }
      if (text) {
        doc.replaceRange(text, {line: at, ch: 0});
      }
      return true;
    }
    doc.replaceRange(text, {line: start, ch: 0}, {line: stop, ch: 0});
    return true;
  };
}());
