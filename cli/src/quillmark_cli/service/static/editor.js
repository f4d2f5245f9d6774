// The editor page: the notice in CodeMirror with the form of its official
// fields beside it, its pages rendered by the server half a second after
// typing stops (one render in flight at a time; an edit made meanwhile is
// sent when it comes back, in place of the ones before it), its problems
// listed with their lines, its .docx, PDF and OFD downloaded. The text and the
// uploaded files are kept in the browser (localStorage), so a reload loses
// nothing. Everything shown that came from the text or the server is set as
// text, never as markup.
"use strict";

(function () {
  var t = Quillmark.t;
  var PAUSE_MS = 500;
  var FORM_PAUSE_MS = 250;
  var A4_WIDTH_INCHES = 210 / 25.4;
  var LEAST_DPI = 48;
  // Lowered when the server finds the preview's pixels too many (a long
  // document on a high-density screen): the pages are then drawn coarser.
  var mostDpi = 200;
  var STORE = {text: "quillmark.text", kind: "quillmark.kind", uploads: "quillmark.uploads",
               language: "quillmark.language", zoom: "quillmark.zoom"};
  var DRAFT_TYPES = {
    docx: "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
    doc: "application/msword", wps: "application/vnd.ms-works", rtf: "application/rtf",
    odt: "application/vnd.oasis.opendocument.text", txt: "text/plain"
  };
  var DOCX = DRAFT_TYPES.docx;

  // The language the clerk chose last, where the address does not say.
  var asked = /[?&]lang=([\w-]+)/.exec(location.search);
  var chosen = localStorage.getItem(STORE.language);
  if (!asked && chosen && chosen !== Quillmark.language) {
    location.replace("?lang=" + encodeURIComponent(chosen));
    return;
  }
  ["language-zh", "language-en"].forEach(function (id) {
    document.getElementById(id).addEventListener("click", function () {
      localStorage.setItem(STORE.language, id === "language-en" ? "en" : "zh_CN");
    });
  });

  var kind = localStorage.getItem(STORE.kind) || "markdown"; // or "json"
  var source = document.getElementById("source");
  if (localStorage.getItem(STORE.text) !== null) {
    source.value = localStorage.getItem(STORE.text);
  }
  var editor = CodeMirror.fromTextArea(source, {
    mode: kind === "json" ? null : {name: "yaml-frontmatter", base: "markdown"},
    lineNumbers: true,
    lineWrapping: true,
    autofocus: true
  });
  var uploads = {};
  try {
    uploads = JSON.parse(localStorage.getItem(STORE.uploads) || "{}");
  } catch (ignored) {
    uploads = {};
  }
  var $ = function (id) { return document.getElementById(id); };
  var status = $("status");
  var pages = $("pages");
  var message = $("preview-message");
  var pdfButton = $("download-pdf");
  var ofdButton = $("download-ofd");
  var zoom = $("zoom");
  var pageNumber = $("page-number");
  var available = {recognise: false, check: false};

  var timer = null;
  var formTimer = null;
  var inFlight = false;
  var edited = false; // an edit came while a render was in flight
  var marked = [];
  var pageCount = 0;
  var showFields = function () {};

  function say(text) {
    status.textContent = text;
  }

  function remember() {
    try {
      localStorage.setItem(STORE.text, editor.getValue());
      localStorage.setItem(STORE.kind, kind);
    } catch (full) {
      say(t("The browser's storage is full: save the Markdown to keep it"));
    }
  }

  function rememberUploads() {
    try {
      localStorage.setItem(STORE.uploads, JSON.stringify(uploads));
    } catch (full) {
      say(t("The browser's storage is full: the uploaded files are kept until the page closes"));
    }
  }

  function dpi() {
    var pixels = Math.min(pages.clientWidth || 794, 794) * (window.devicePixelRatio || 1);
    return Math.max(LEAST_DPI, Math.min(mostDpi, Math.round(pixels / A4_WIDTH_INCHES)));
  }

  function blobOf(dataUrl) {
    var comma = dataUrl.indexOf(",");
    var bytes = atob(dataUrl.slice(comma + 1));
    var array = new Uint8Array(bytes.length);
    for (var i = 0; i < bytes.length; i++) {
      array[i] = bytes.charCodeAt(i);
    }
    return new Blob([array], {type: dataUrl.slice(5, dataUrl.indexOf(";"))});
  }

  // The request's body: the text, with the uploaded files it names (those
  // kept from before that it no longer names stay in the browser).
  function post(path, text) {
    var type = kind === "json" ? "application/json" : "text/markdown";
    var names = Object.keys(uploads).filter(function (name) { return text.indexOf(name) >= 0; });
    var headers = {"Accept-Language": Quillmark.acceptLanguage};
    var body = text;
    if (names.length) {
      body = new FormData();
      body.append("document", new Blob([text], {type: type}), kind === "json" ? "document.json" : "document.md");
      names.forEach(function (name) {
        body.append("files", blobOf(uploads[name]), name);
      });
    } else {
      headers["Content-Type"] = type;
    }
    return fetch(path, {method: "POST", headers: headers, body: body});
  }

  // The JSON of an answer, or what stands in for it when it is not JSON.
  function answer(response) {
    return response.json().catch(function () {
      return {error: "failed", message: t("the server answered %s", response.status)};
    });
  }

  function clearMarks() {
    marked.forEach(function (line) {
      editor.removeLineClass(line, "background", "problem-line");
    });
    marked = [];
  }

  function goTo(line, column) {
    editor.setCursor({line: line - 1, ch: column ? column - 1 : 0});
    editor.scrollIntoView(null, 80);
    editor.focus();
  }

  function fillList(list, container, items, mark) {
    list.textContent = "";
    items.forEach(function (item) {
      var entry = document.createElement("li");
      if (item.line) {
        var place = document.createElement("button");
        place.type = "button";
        place.className = "place";
        place.textContent = t("line %s", item.line);
        place.addEventListener("click", function () {
          goTo(item.line, item.column);
        });
        entry.appendChild(place);
        if (mark && item.line <= editor.lineCount()) {
          marked.push(editor.addLineClass(item.line - 1, "background", "problem-line"));
        }
      }
      var text = document.createElement("span");
      text.className = "message";
      text.textContent = item.message;
      entry.appendChild(text);
      list.appendChild(entry);
    });
    container.hidden = items.length === 0;
  }

  function showProblems(found, warned) {
    clearMarks();
    fillList($("problem-list"), $("problems"), found || [], true);
    fillList($("warning-list"), $("warnings"), warned || [], false);
  }

  function showMessage(text) {
    message.textContent = text;
    message.hidden = !text;
  }

  // The page most in view, counted from 1.
  function currentPage() {
    var images = pages.children;
    var top = $("preview").scrollTop + $("preview").clientHeight / 3;
    var current = 1;
    for (var i = 0; i < images.length; i++) {
      if (images[i].offsetTop - $("preview").offsetTop <= top) {
        current = i + 1;
      }
    }
    return Math.min(current, Math.max(pageCount, 1));
  }

  function showPageNumber() {
    pageNumber.textContent = pageCount ? t("Page %s of %s", currentPage(), pageCount) : "";
    $("previous-page").disabled = currentPage() <= 1;
    $("next-page").disabled = currentPage() >= Math.min(pageCount, pages.children.length);
  }

  function turnTo(number) {
    var image = pages.children[number - 1];
    if (image) {
      $("preview").scrollTop = image.offsetTop - $("preview").offsetTop - 8;
      showPageNumber();
    }
  }

  function showPages(rendered, count) {
    while (pages.children.length > rendered.length) {
      pages.removeChild(pages.lastChild);
    }
    rendered.forEach(function (page, index) {
      var image = pages.children[index];
      if (!image) {
        image = document.createElement("img");
        pages.appendChild(image);
      }
      image.alt = t("Page %s", index + 1);
      image.width = page.width;
      image.height = page.height;
      image.src = "data:image/png;base64," + page.png;
    });
    pages.classList.remove("stale");
    pageCount = count;
    showPageNumber();
  }

  function shown(response, body, started) {
    if (response.ok) {
      showProblems([], body.warnings);
      showMessage("");
      showPages(body.pages, body.page_count);
      var count = body.page_count === 1 ? t("1 page") : t("%s pages", body.page_count);
      if (body.pages.length < body.page_count) {
        count += t(", the first %s shown", body.pages.length);
      }
      say(t("Up to date: %s, rendered in %s ms", count, Math.round(performance.now() - started)));
      return;
    }
    pages.classList.add("stale");
    if (response.status === 422) {
      showProblems(body.problems, body.warnings);
      say(body.problems.length === 1 ? t("1 problem") : t("%s problems", body.problems.length));
      return;
    }
    showProblems([], []);
    if (body.error === "no-renderer") {
      [pdfButton, ofdButton].forEach(function (button) {
        button.disabled = true;
        button.title = body.message;
      });
      showMessage(t("No page preview: %s. The .docx downloads as usual.", body.message));
      say(t("Checked: no problems"));
      return;
    }
    if (body.error === "too-many-pixels" && dpi() > LEAST_DPI) {
      mostDpi = Math.max(LEAST_DPI, Math.floor(dpi() / 2));
      schedule(0);
      return;
    }
    if (response.status === 503) {
      var seconds = parseInt(response.headers.get("Retry-After") || "1", 10);
      say(t("The server is busy; trying again in %s s", seconds));
      schedule(seconds * 1000);
      return;
    }
    showMessage(body.message);
    say(t("The preview failed"));
  }

  function render() {
    timer = null;
    if (inFlight) {
      edited = true;
      return;
    }
    inFlight = true;
    edited = false;
    var started = performance.now();
    say(t("Rendering…"));
    post("api/preview?dpi=" + dpi(), editor.getValue())
      .then(function (response) {
        return answer(response).then(function (body) {
          // A newer text is waiting: its render replaces this one's.
          if (!edited) {
            shown(response, body, started);
          }
        });
      })
      .catch(function () {
        say(t("Cannot reach the server"));
      })
      .then(function () {
        inFlight = false;
        if (edited) {
          render();
        }
      });
  }

  function schedule(delay) {
    if (timer !== null) {
      clearTimeout(timer);
    }
    timer = setTimeout(render, delay);
  }

  // The form, from the front matter as the server reads it.
  function readFields() {
    formTimer = null;
    if (kind !== "markdown") {
      return;
    }
    fetch("api/front-matter", {method: "POST", headers: {"Content-Type": "text/markdown"}, body: editor.getValue()})
      .then(function (response) { return response.ok ? response.json() : null; })
      .then(function (body) {
        if (body && body.readable) {
          showFields(body.official);
        }
      })
      .catch(function () {});
  }

  function fieldsLater() {
    if (formTimer !== null) {
      clearTimeout(formTimer);
    }
    formTimer = setTimeout(readFields, FORM_PAUSE_MS);
  }

  // The line after the front matter (whose YAML comments look like headings).
  function bodyStart() {
    var fence = Quillmark.fences(editor);
    return fence ? fence.close + 1 : 0;
  }

  // A file's name: the notice's title, where it has one.
  function fileName(extension) {
    var title = "";
    for (var line = bodyStart(); line < editor.lineCount(); line++) {
      var text = editor.getLine(line);
      if (/^# /.test(text)) {
        title = text.slice(2).replace(/[\\/:*?"<>|\u0000-\u001f]/g, "").trim().slice(0, 80);
        break;
      }
    }
    return (title || t("notice")) + extension;
  }

  function save(blob, name) {
    var url = URL.createObjectURL(blob);
    var link = document.createElement("a");
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
  }

  function download(what, extension) {
    say(t("Preparing the %s…", extension));
    post("api/" + what, editor.getValue())
      .then(function (response) {
        if (response.ok) {
          return response.blob().then(function (blob) {
            save(blob, fileName(extension));
            say(t("Downloaded %s", fileName(extension)));
          });
        }
        return answer(response).then(function (body) {
          if (response.status === 422) {
            showProblems(body.problems, body.warnings);
            say(t("Not downloaded: fix the problems first"));
          } else {
            say(t("Not downloaded: %s", body.message));
          }
        });
      })
      .catch(function () {
        say(t("Cannot reach the server"));
      });
  }

  function setText(text, newKind) {
    kind = newKind;
    editor.setOption("mode", kind === "json" ? null : {name: "yaml-frontmatter", base: "markdown"});
    $("fields-panel").hidden = kind !== "markdown";
    editor.setValue(text);
    editor.clearHistory();
  }

  function upload(file, asName) {
    var reader = new FileReader();
    reader.onload = function () {
      uploads[asName] = reader.result;
      rememberUploads();
      fieldsLater();
      schedule(0);
    };
    reader.readAsDataURL(file);
  }

  // Opens a file: Markdown and JSON as they are, a draft through the
  // server's recognition (where it has one), as Markdown to correct.
  function open(file) {
    var extension = (/\.([^.]+)$/.exec(file.name.toLowerCase()) || [])[1] || "";
    if (extension === "md" || extension === "markdown" || extension === "json" ||
        (extension === "txt" && !available.recognise)) {
      file.text().then(function (text) {
        setText(text, extension === "json" ? "json" : "markdown");
        say(t("Opened %s", file.name));
      });
      return;
    }
    if (!DRAFT_TYPES[extension]) {
      say(t("Cannot open %s: open a Markdown (.md), JSON or Word file", file.name));
      return;
    }
    if (!available.recognise) {
      say(t("Cannot open %s: this server does not read Word drafts", file.name));
      return;
    }
    say(t("Reading %s…", file.name));
    fetch("api/recognise", {method: "POST", body: file,
                            headers: {"Content-Type": DRAFT_TYPES[extension],
                                      "Accept-Language": Quillmark.acceptLanguage}})
      .then(function (response) {
        if (!response.ok) {
          return answer(response).then(function (body) {
            say(t("Cannot open %s: %s", file.name, body.message));
          });
        }
        return response.text().then(function (text) {
          setText(text, "markdown");
          say(t("Opened %s: check what was recognised", file.name));
        });
      })
      .catch(function () {
        say(t("Cannot reach the server"));
      });
  }

  function openExample(item) {
    fetch("static/examples/" + encodeURIComponent(item.file))
      .then(function (response) { return response.text(); })
      .then(function (text) {
        return Promise.all((item.uploads || []).map(function (name) {
          return fetch("static/examples/" + encodeURIComponent(name)).then(function (response) {
            return response.blob();
          }).then(function (blob) {
            return new Promise(function (done) {
              var reader = new FileReader();
              reader.onload = function () {
                uploads[name] = reader.result;
                done();
              };
              reader.readAsDataURL(blob);
            });
          });
        })).then(function () {
          rememberUploads();
          setText(text, "markdown");
          say(t("Opened the example: %s", t(item.title)));
        });
      });
  }

  // Which services beside conversion this server gives (the recognition of
  // drafts, the format check): those its OpenAPI description names.
  function detect() {
    return fetch("api/openapi.json").then(function (response) { return response.json(); }).then(function (api) {
      available.recognise = !!api.paths["/api/recognise"];
      available.check = !!api.paths["/api/check"];
    }).catch(function () {});
  }

  function check() {
    say(t("Checking the format…"));
    post("api/docx", editor.getValue())
      .then(function (response) {
        if (!response.ok) {
          return answer(response).then(function (body) {
            say(t("Not checked: %s", body.message));
          });
        }
        return response.blob().then(function (blob) {
          return fetch("api/check", {method: "POST", body: blob,
                                     headers: {"Content-Type": DOCX, "Accept-Language": Quillmark.acceptLanguage}});
        }).then(function (response) {
          return answer(response).then(function (body) {
            var list = $("check-list");
            list.textContent = "";
            if (!response.ok) {
              say(t("Not checked: %s", body.message));
              return;
            }
            var found = (body.rules || []).filter(function (rule) {
              return rule.status === "fail" || rule.status === "warn";
            });
            found.forEach(function (rule) {
              var entry = document.createElement("li");
              entry.className = rule.status;
              entry.textContent = [rule.clause, rule.rule, rule.measured, rule.asks].filter(Boolean).join(" — ");
              list.appendChild(entry);
            });
            if (!found.length) {
              list.appendChild(document.createElement("li")).textContent = t("Every rule checked is met");
            }
            $("checks").hidden = false;
            say(found.length ? t("Format check: %s findings", found.length) : t("Format check: passed"));
          });
        });
      })
      .catch(function () {
        say(t("Cannot reach the server"));
      });
  }

  function setZoom(value) {
    pages.className = value;
    zoom.value = value;
    localStorage.setItem(STORE.zoom, value);
    showPageNumber();
  }

  editor.on("changes", function (instance, changes) {
    say(t("Editing…"));
    remember();
    if (!changes.every(function (change) { return change.origin === "form"; })) {
      fieldsLater();
    }
    schedule(PAUSE_MS);
  });
  // Text pasted from Word or WPS (the clipboard has its HTML too) comes as
  // one line a paragraph: each becomes a Markdown paragraph of its own.
  editor.on("paste", function (instance, event) {
    var data = event.clipboardData;
    var html = data && data.getData("text/html");
    var plain = data && data.getData("text/plain");
    if (!html || !plain || !/<p[\s>]/i.test(html) || /\n\s*\n/.test(plain)) {
      return;
    }
    event.preventDefault();
    editor.replaceSelection(plain.replace(/\r\n?/g, "\n").split(/\n+/).map(function (line) {
      return line.trim();
    }).filter(Boolean).join("\n\n"), "end", "paste");
  });
  $("download-docx").addEventListener("click", function () { download("docx", ".docx"); });
  pdfButton.addEventListener("click", function () { download("pdf", ".pdf"); });
  $("save").addEventListener("click", function () {
    var json = kind === "json";
    save(new Blob([editor.getValue()], {type: json ? "application/json" : "text/markdown"}),
         fileName(json ? ".json" : ".md"));
  });
  $("open").addEventListener("click", function () { $("open-file").click(); });
  $("open-file").addEventListener("change", function () {
    if (this.files[0]) {
      open(this.files[0]);
    }
    this.value = "";
  });
  $("check").addEventListener("click", check);
  $("previous-page").addEventListener("click", function () { turnTo(currentPage() - 1); });
  $("next-page").addEventListener("click", function () { turnTo(currentPage() + 1); });
  $("preview").addEventListener("scroll", showPageNumber);
  zoom.addEventListener("change", function () { setZoom(zoom.value); });
  setZoom(localStorage.getItem(STORE.zoom) || "fit");

  // A file dropped anywhere on the page is opened.
  var hint = $("drop-hint");
  document.addEventListener("dragover", function (event) {
    event.preventDefault();
    hint.hidden = false;
  });
  document.addEventListener("dragleave", function (event) {
    if (!event.relatedTarget) {
      hint.hidden = true;
    }
  });
  document.addEventListener("drop", function (event) {
    event.preventDefault();
    hint.hidden = true;
    if (event.dataTransfer.files.length) {
      open(event.dataTransfer.files[0]);
    }
  });

  fetch("static/examples/index.json").then(function (response) { return response.json(); }).then(function (items) {
    var select = $("examples");
    items.forEach(function (item, index) {
      var option = document.createElement("option");
      option.value = String(index);
      option.textContent = t(item.title);
      select.appendChild(option);
    });
    select.addEventListener("change", function () {
      if (select.value !== "") {
        openExample(items[Number(select.value)]);
        select.value = "";
      }
    });
  });

  fetch("api/schema").then(function (response) { return response.json(); }).then(function (schema) {
    showFields = Quillmark.form($("fields"), schema, {
      changed: function (key, value, isDate) {
        var lines = Quillmark.yamlLines(key, value, isDate);
        editor.operation(function () {
          var doc = editor.getDoc();
          var before = doc.getValue();
          var text = null;
          // The edit is made on a copy and set in one change, marked as the form's.
          var copy = CodeMirror.Doc(before);
          if (!Quillmark.setOfficial(copy, key, lines)) {
            say(t("The official mapping is written on one line: edit it in the text"));
            return;
          }
          text = copy.getValue();
          if (text !== before) {
            var scroll = editor.getScrollInfo();
            var cursor = doc.getCursor();
            doc.replaceRange(text, {line: 0, ch: 0}, {line: doc.lastLine()}, "form");
            doc.setCursor(cursor);
            editor.scrollTo(scroll.left, scroll.top);
          }
        });
      },
      upload: upload,
      uploads: function () { return Object.keys(uploads); }
    });
    $("fields-panel").hidden = kind !== "markdown";
    readFields();
  });
  detect().then(function () {
    $("check").hidden = !available.check;
  });
  ofdButton.addEventListener("click", function () {
    download("ofd", ".ofd");
  });
  render();
}());
