#!/usr/bin/env python3
"""Every text a player reads, gathered from the content and from the C++ that writes labels.

  player_texts.py SOURCE_DIR                 one text a line: file<TAB>where<TAB>text
  player_texts.py SOURCE_DIR --spell DICT... the words no dictionary knows, with where they are; exits 1 if any

A text in content is a label's "text", a talk's line, a task's name and its "do this first" alert, a
speaker's name, a quiz question, answer or hint, and the message of an ActiveAlertPanel call. In the
C++ it is a string literal on a line that sets a label's text or raises an alert, a named constant
holding a sentence, or what a function naming a shown value (…Name, …Text) returns.
"""
import glob
import json
import os
import re
import sys

# Content fields that end up on screen as they are written.
TEXT_FIELDS = {"text", "sentences", "TaskName", "RequiredTaskDetail", "CharacterName", "que", "QuestionText",
               "Images_Names", "Title", "Message"}
# Shown as text only where the game writes them into a label (quiz questions and answer buttons);
# elsewhere the same field names hold sprite or sound names, told apart by their look.
LIST_FIELDS = {"Questions", "Answers"}
ALERT_CALLS = {"ActiveAlertPanel", "StartCountDown"}
ASSET_NAME = re.compile(r"^[a-z0-9]+(?:[-_/][a-z0-9]+)*$")


def content_texts(root):
    for path in sorted(glob.glob(os.path.join(root, "content", "**", "*.json"), recursive=True)):
        rel = os.path.relpath(path, root)
        if rel.startswith(os.path.join("content", "navmesh")):
            continue
        with open(path, encoding="utf-8") as f:
            doc = json.load(f)
        yield from walk(doc, rel, "")


def walk(value, rel, where):
    if isinstance(value, dict):
        name = value.get("name") or value.get("id")
        here = where + "/" + name if isinstance(name, str) and ("components" in value or "prefab" in value) else where
        if value.get("call") in ALERT_CALLS and isinstance(value.get("arg"), str):
            yield rel, here + ":" + value["call"], value["arg"]
        for key, v in value.items():
            if key == "comment":
                continue
            if key in TEXT_FIELDS and isinstance(v, str) and v.strip():
                yield rel, here + ":" + key, v
            elif key in TEXT_FIELDS | LIST_FIELDS and isinstance(v, list):
                for item in v:
                    if isinstance(item, str) and item.strip() and (key in TEXT_FIELDS or not ASSET_NAME.match(item)):
                        yield rel, here + ":" + key, item
                    elif not isinstance(item, str):
                        yield from walk(item, rel, here)
            else:
                yield from walk(v, rel, here)
    elif isinstance(value, list):
        for item in value:
            yield from walk(item, rel, where)


LITERAL = re.compile(r'"((?:[^"\\]|\\.)*)"')
SHOWN_LINE = re.compile(r"(->|\.)text\s*=|ActiveAlertPanel\(|StartCountDown\(|SetMessage\(|kOwned\s*=")
# A named constant holding a sentence, as the alerts and notices the code raises are kept.
SENTENCE_CONSTANT = re.compile(r'constexpr\s+[\w:*\s]+\bk\w+\s*=\s*"[A-Z][^"]* [^"]*"')
SHOWN_FUNCTION = re.compile(r"^\S.*\b\w+(Name|Text)\(.*\)\s*(const\s*)?\{\s*$")


def code_texts(root):
    sources = glob.glob(os.path.join(root, "src", "game", "**", "*.cpp"), recursive=True)
    sources += glob.glob(os.path.join(root, "src", "game", "**", "*.h"), recursive=True)
    for path in sorted(sources):
        rel = os.path.relpath(path, root)
        in_shown_function = False
        with open(path, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                if SHOWN_FUNCTION.match(line):
                    in_shown_function = True
                elif line.startswith("}"):
                    in_shown_function = False
                code = line.split("//")[0]
                if not (SHOWN_LINE.search(code) or SENTENCE_CONSTANT.search(code) or
                        (in_shown_function and "return" in code)):
                    continue
                for literal in LITERAL.findall(code):
                    if re.search(r"[A-Za-z]{2,}", literal):
                        yield rel, "line %d" % number, literal


def all_texts(root):
    yield from content_texts(root)
    yield from code_texts(root)


WORD = re.compile(r"[A-Za-z]+(?:'[A-Za-z]+)*")


def known_words(paths):
    words = set()
    for path in paths:
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                line = line.split("#")[0].strip()
                if line:
                    words.add(line)
    return words


def spelled_right(word, words):
    # A name in the dictionary ("Carr") passes only where the text capitalises it too.
    candidates = {word, word.lower()}
    if word.lower().endswith("'s"):
        candidates |= {word[:-2], word[:-2].lower()}
    return any(c in words for c in candidates)


def main(argv):
    root = argv[1]
    if len(argv) > 2 and argv[2] == "--spell":
        words = known_words(argv[3:])
        unknown = {}
        for rel, where, text in all_texts(root):
            plain = re.sub(r"<[^>]*>", " ", text)  # rich-text tags
            for word in WORD.findall(plain):
                if not spelled_right(word, words):
                    unknown.setdefault(word, []).append("%s %s" % (rel, where))
        for word in sorted(unknown, key=str.lower):
            print("unknown word %r in %s" % (word, "; ".join(sorted(set(unknown[word]))[:3])))
        return 1 if unknown else 0
    for rel, where, text in all_texts(root):
        print("%s\t%s\t%s" % (rel, where, text.replace("\n", "\\n")))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
