"""The check's report: one line per rule (its mark, clause, name, what was
measured and what the standard asks), then the renderer's stand-ins and a
summary; or the same as JSON for machines."""

import json

from quillmark_cli.check.outcome import ABSENT, FAIL, PASS, WARN

MARKS = {PASS: "✓", FAIL: "✗", WARN: "!", ABSENT: "–"}
RENDERED_MARK = "~"  # the measurement depends on LibreOffice's rendering here


def counts(results):
    return {status: sum(1 for result in results if result.status == status) for status in (PASS, FAIL, WARN, ABSENT)}


def text_report(name, kind, results, stand_ins, rendered_here, wording):
    lines = [name + " — " + wording.word("kind", kind=wording.word(kind))]
    for result in results:
        mark = MARKS[result.status] + (RENDERED_MARK if result.rendered else " ")
        measured = wording.measured(result.measured, result.values) if result.measured else ""
        lines.append("%s %s %s: %s — %s %s" % (mark, wording.clause(result.rule), wording.name(result.rule), measured,
                                               wording.word("asks"), wording.asks(result.rule)))
    if rendered_here:
        faces = ", ".join("%s → %s" % pair for pair in stand_ins)
        lines.append(wording.word("substituted", faces=faces) if stand_ins else wording.word("rendered"))
    number = counts(results)
    lines.append(wording.word("summary", passed=number[PASS], failed=number[FAIL], warned=number[WARN],
                              absent=number[ABSENT]))
    return "\n".join(lines) + "\n"


def json_report(name, kind, results, stand_ins, rendered_here, wording):
    return json.dumps(json_document(name, kind, results, stand_ins, rendered_here, wording), ensure_ascii=False,
                      indent=2) + "\n"


def json_document(name, kind, results, stand_ins, rendered_here, wording):
    rules = []
    for result in results:
        rules.append({
            "rule": result.rule, "clause": wording.clause(result.rule), "name": wording.name(result.rule),
            "status": result.status, "rendered": result.rendered,
            "measured": wording.measured(result.measured, result.values) if result.measured else None,
            "values": {key: round(value, 2) if isinstance(value, float) else value
                       for key, value in result.values.items()},
            "asks": wording.asks(result.rule),
        })
    return {"file": name, "format": kind, "rendered_here": rendered_here,
            "stand_ins": [{"font": font, "face": face} for font, face in stand_ins],
            "rules": rules, "summary": counts(results), "passed": not any(r.status == FAIL for r in results)}
