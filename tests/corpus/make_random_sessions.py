#!/usr/bin/env python3
"""Writes the corpus's long random-key sessions, random_N.script, into this folder.

The keys, words and waits come from a fixed-seed generator of its own (not Python's random),
so the same files come out on every machine and every Python version.
"""

import os

SEED = 20261224
SESSIONS = 4
STEPS = 260

FUNCTION_KEYS = [f"F{n}" for n in range(1, 13)]
KEY_NAMES = (
    [chr(c) for c in range(ord("a"), ord("z") + 1)]
    + list("QZ7;~!")
    + ["Enter", "Backspace", "Tab", "Space"]
    + FUNCTION_KEYS
    + ["Up", "Down", "Left", "Right", "Home", "End", "PgUp", "PgDn", "Ins", "Del"]
    + [f"{m}+{f}" for m in ("Shift", "Ctrl", "Alt") for f in FUNCTION_KEYS]
    + [f"Ctrl+{chr(c)}" for c in range(ord("A"), ord("Z") + 1)]
    + [f"Alt+{chr(c)}" for c in range(ord("A"), ord("Z") + 1)]
    + [f"Alt+{d}" for d in range(10)]
    + ["Shift+Tab", "Ctrl+Up", "Ctrl+Down", "Alt+Up", "Alt+Down", "Alt+Left", "Alt+Right"]
    + ["Alt+Esc", "Alt+Backspace", "CtrlBreak"]
    + ["Code:1", "Code:35", "Code:65", "Code:130", "Code:200", "Code:219", "Code:255"]
)
WORDS = ["shirt", "prior", "crane", "hints", "sheet", "brain", "trash", "plumb", "adieu", "zz"]


class Generator:
    """A 32-bit linear congruential generator (the constants of Numerical Recipes)."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def below(self, n):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return (self.state >> 8) % n

    def pick(self, items):
        return items[self.below(len(items))]


def snapshot(lines):
    lines += ["screen", "attrs", "cursor", "palette", "tones"]


def session(number, gen):
    name = f"random_{number}"
    lines = [f"# A long random-key session, written by make_random_sessions.py (seed {SEED}, session {number})."]
    # Odd sessions hold a clock of their own; session 2 holds the one whose first secret is SHIRT,
    # one of the words it types; the others let the clock run from midnight.
    if number % 2 == 1:
        lines.append(f"clock {gen.below(24):02}:{gen.below(60):02}:{gen.below(60):02}.{gen.below(100):02}")
    elif number == 2:
        lines.append("clock 12:00:00.50")
    for step in range(STEPS):
        roll = gen.below(100)
        if roll < 30:
            lines.append("key " + " ".join(gen.pick(KEY_NAMES) for _ in range(1 + gen.below(4))))
        elif roll < 50:
            word = gen.pick(WORDS) if gen.below(3) == 0 else "".join(
                chr(ord("a") + gen.below(26)) for _ in range(1 + gen.below(7)))
            lines.append("type " + word)
        elif roll < 65:
            lines.append("key Enter")
        elif roll < 85:
            lines.append(f"wait {1 + gen.below(1500)}")
        else:
            lines.append("idle")
        if step % 52 == 51:
            snapshot(lines)
    if number == SESSIONS:
        lines += ["idle", "key Esc", "idle"]
    snapshot(lines)
    lines.append(f"sound {name}.wav")
    return name, "\n".join(lines) + "\n"


def main():
    gen = Generator(SEED)
    here = os.path.dirname(os.path.abspath(__file__))
    for number in range(1, SESSIONS + 1):
        name, text = session(number, gen)
        with open(os.path.join(here, name + ".script"), "w", encoding="ascii", newline="\n") as out:
            out.write(text)


if __name__ == "__main__":
    main()
