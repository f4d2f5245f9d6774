// The form of the official fields, made from the schema's `official`
// mapping (/api/schema): a select for a choice, a line for a text, a box
// of one name a line for a list, a date picker for a date, uploads for the
// seal's picture and the attachments. Each field says where GB/T 9704-2012
// places it. `Quillmark.form(container, schema, hooks)` builds it; hooks:
// changed(key, value) when the clerk edits a field, upload(file, asName)
// for a file chosen, and uploads() for the names uploaded.
"use strict";

(function () {
  var t = Quillmark.t;
  // What the page knows of each key: its label, its clause, how it is asked.
  var FIELDS = {
    format: {label: "Format", clause: "10", unset: "Document (文件), the default"},
    authority: {label: "Issuing authority", clause: "7.2.4", list: true,
                hint: "one line, or one authority a line for a joint document"},
    number: {label: "Document number", clause: "7.2.5", placeholder: "某应急〔2026〕12号"},
    order_number: {label: "Order number", clause: "10.2", placeholder: "第12号"},
    signer: {label: "Signer", clause: "7.2.6"},
    copy_number: {label: "Copy number", clause: "7.2.1", placeholder: "000001"},
    secrecy: {label: "Secrecy and its period", clause: "7.2.2", placeholder: "机密★1年"},
    urgency: {label: "Urgency", clause: "7.2.3", choices: ["", "特急", "加急"]},
    addressees: {label: "Addressees", clause: "7.3.2", list: true, hint: "one a line"},
    seal: {label: "Seal", clause: "7.3.5", unset: "No seal", omit: "none"},
    seal_image: {label: "Picture of the seal (PNG)", clause: "7.3.5", upload: "image/png"},
    signer_title: {label: "Signer's title", clause: "7.3.5.3", placeholder: "局长"},
    attachments: {label: "Attachments", clause: "7.3.4, 7.3.7"},
    note: {label: "Note", clause: "7.3.6", placeholder: "此件公开发布"},
    attendees: {label: "Attended", clause: "10.3", list: true, hint: "one a line"},
    absent: {label: "Excused", clause: "10.3", list: true, hint: "one a line"},
    observers: {label: "Sat in", clause: "10.3", list: true, hint: "one a line"},
    copies_to: {label: "Copies to", clause: "7.4.2", list: true, hint: "one a line"},
    printed_by: {label: "Printed by", clause: "7.4.3"},
    printed_on: {label: "Printed on", clause: "7.4.3", date: true}
  };
  var TEXT_OR_LIST = ["authority", "addressees"];
  var CHOICES = {
    document: "Document (文件)", letter: "Letter (信函)", order: "Order (命令)", minutes: "Minutes (纪要)",
    none: "No seal", stamp: "Authority's seal (印章)", signature: "Signer's signature stamp (签名章)"
  };

  function element(tag, properties) {
    var made = document.createElement(tag);
    Object.keys(properties || {}).forEach(function (name) {
      made[name] = properties[name];
    });
    return made;
  }

  // A file input inside a button of the page's own words (the browser's
  // "Choose File" is in the browser's language, not the page's).
  function fileButton(input, words) {
    var button = element("label", {className: "upload"});
    button.appendChild(element("span", {textContent: t(words)}));
    button.appendChild(input);
    return button;
  }

  // A select of `values`; the empty one, the key left out, says what that
  // gives (`unset`), or is a dash.
  function choices(values, unset) {
    var select = element("select");
    values.forEach(function (value) {
      select.appendChild(element("option", {value: value,
                                            textContent: value ? t(CHOICES[value] || value) : unset || "—"}));
    });
    return select;
  }

  Quillmark.form = function (container, schema, hooks) {
    var official = (schema.$defs || schema.definitions || {}).official || {properties: {}};
    var controls = {};
    var attachments = [];
    var attachmentList;

    function row(key, control, field) {
      var label = element("label", {className: "field", htmlFor: "field-" + key});
      var name = element("span", {className: "name", textContent: t(field.label || key)});
      var clause = element("span", {className: "clause",
                                    textContent: field.clause ? t("GB/T 9704 %s", field.clause) : ""});
      label.appendChild(name);
      label.appendChild(clause);
      control.id = "field-" + key;
      control.name = key;
      var line = element("div", {className: "row row-" + key});
      line.appendChild(label);
      line.appendChild(control);
      if (field.hint) {
        line.appendChild(element("span", {className: "hint", textContent: t(field.hint)}));
      }
      container.appendChild(line);
      return control;
    }

    function sendAttachments() {
      hooks.changed("attachments", attachments.map(function (item) {
        return item.file ? {name: item.name, file: item.file} : item.name;
      }).filter(function (item) { return item && (item.name || typeof item === "string"); }));
    }

    function drawAttachments() {
      attachmentList.textContent = "";
      attachments.forEach(function (item, index) {
        var entry = element("li");
        var name = element("input", {type: "text", value: item.name, className: "attachment-name"});
        name.setAttribute("aria-label", t("Attachment %s", index + 1));
        name.addEventListener("input", function () {
          item.name = name.value;
          sendAttachments();
        });
        entry.appendChild(element("span", {textContent: t("Attachment %s", index + 1) + " "}));
        entry.appendChild(name);
        if (item.file) {
          entry.appendChild(element("span", {className: "file", textContent: " " + item.file}));
        }
        var remove = element("button", {type: "button", textContent: t("Remove")});
        remove.addEventListener("click", function () {
          attachments.splice(index, 1);
          drawAttachments();
          sendAttachments();
        });
        entry.appendChild(remove);
        attachmentList.appendChild(entry);
      });
    }

    function attachmentControl(field) {
      var box = element("div", {className: "attachments"});
      attachmentList = element("ol");
      box.appendChild(attachmentList);
      var add = element("input", {type: "file", accept: ".md,.markdown,.txt,.json", multiple: true});
      add.setAttribute("aria-label", t("Add an attachment file"));
      add.addEventListener("change", function () {
        Array.prototype.forEach.call(add.files, function (file) {
          var stem = file.name.replace(/\.[^.]*$/, "");
          // A plain-text attachment is Markdown as it stands: sent under a .md name.
          var asName = /\.txt$/i.test(file.name) ? stem + ".md" : file.name;
          hooks.upload(file, asName);
          attachments.push({name: stem, file: asName});
        });
        add.value = "";
        drawAttachments();
        sendAttachments();
      });
      var listed = element("button", {type: "button", textContent: t("Add one listed only")});
      listed.addEventListener("click", function () {
        attachments.push({name: t("Attachment %s", attachments.length + 1), file: null});
        drawAttachments();
        sendAttachments();
      });
      box.appendChild(fileButton(add, "Add attachment files…"));
      box.appendChild(listed);
      row("attachments", box, field);
      return box;
    }

    Object.keys(official.properties).forEach(function (key) {
      var property = official.properties[key];
      var field = FIELDS[key] || {};
      var control;
      if (key === "attachments") {
        controls[key] = attachmentControl(field);
        return;
      }
      if (field.upload) {
        control = element("input", {type: "file", accept: field.upload});
        control.addEventListener("change", function () {
          var file = control.files[0];
          if (file) {
            hooks.upload(file, file.name);
            hooks.changed(key, file.name);
            uploaded.textContent = file.name;
          }
        });
        var wrapped = fileButton(control, "Choose a PNG…");
        row(key, wrapped, field);
        wrapped.id = "";
        control.id = "field-" + key;
        controls[key] = control;
        var uploaded = element("span", {className: "uploaded"});
        wrapped.parentNode.appendChild(uploaded);
        control.uploaded = uploaded;
        return;
      }
      if (property.enum || field.choices) {
        control = choices(property.enum ? [""].concat(property.enum.filter(function (value) {
          return value !== field.omit;
        })) : field.choices,
                          field.unset && t(field.unset));
      } else if (field.list || (Array.isArray(property.type) && property.type.indexOf("array") >= 0) ||
                 (property.$ref || "").slice(-5) === "names") {
        control = element("textarea", {rows: 2});
        control.list = true;
      } else {
        control = element("input", {type: field.date ? "date" : "text"});
        if (field.placeholder) {
          control.placeholder = field.placeholder;
        }
      }
      control.title = property.description || "";
      control.addEventListener(control.tagName === "SELECT" ? "change" : "input", function () {
        hooks.changed(key, value(control), !!field.date);
      });
      controls[key] = row(key, control, field);
    });

    // A list's one name is text where the key takes text (a single
    // authority's mark, the addressees as one line).
    function value(control) {
      if (control.list) {
        var names = control.value.split("\n").map(function (line) { return line.trim(); })
          .filter(function (line) { return line; });
        if (!names.length) {
          return null;
        }
        return names.length === 1 && TEXT_OR_LIST.indexOf(control.name) >= 0 ? names[0] : names;
      }
      return control.value || null;
    }

    // Shows `given` (the front matter's official mapping) in the fields,
    // but the one the clerk is typing in.
    return function show(given) {
      given = given || {};
      Object.keys(controls).forEach(function (key) {
        var control = controls[key];
        var have = given[key];
        if (key === "attachments") {
          if (document.activeElement && control.contains(document.activeElement)) {
            return;
          }
          attachments = (Array.isArray(have) ? have : []).map(function (item) {
            return typeof item === "string" ? {name: item, file: null} : {name: item.name || "", file: item.file || null};
          });
          drawAttachments();
          return;
        }
        if (control === document.activeElement) {
          return;
        }
        if (control.type === "file") {
          control.uploaded.textContent = have ? String(have) + (hooks.uploads().indexOf(String(have)) >= 0 ?
            "" : " " + t("(not uploaded yet)")) : "";
          return;
        }
        if (control.list) {
          control.value = Array.isArray(have) ? have.join("\n") : (have == null ? "" : String(have));
        } else {
          control.value = have == null ? "" : String(have);
          if (control.tagName === "SELECT" && control.selectedIndex < 0) {
            control.value = ""; // a value the select does not offer (seal: none): its default
          }
        }
      });
    };
  };
}());
