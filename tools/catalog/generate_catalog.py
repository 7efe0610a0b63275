#!/usr/bin/env python3
"""Turns the human-readable catalog and rating snapshot into the C++ tables the program carries.

    python3 tools/catalog/generate_catalog.py            # check both sources, rewrite the tables
    python3 tools/catalog/generate_catalog.py --check    # check only, write nothing

The output is deterministic: the same sources always give byte-identical files. The program never
reads the sources; it carries the generated tables, so the build needs no Python.

Every rule the rest of the program relies on is checked here before anything is written: the shape
of codes, ids, labels, instructors, times and rooms, the stored order, the size of the offering and
the rating snapshot's form. The invented people and rooms must also hold together: every room is
declared with what it is fit for and only hosts what fits it, room numbers do not run in tidy
sequences, and nobody and no room is in two places at once. A source that breaks one is refused with a message naming the line.
"""
import argparse
import collections
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
CATALOG_SOURCE = os.path.join(HERE, "catalog_source.txt")
RATINGS_SOURCE = os.path.join(HERE, "ratings_source.txt")
CATALOG_OUT = os.path.join(ROOT, "app", "catalog", "catalog_data.cpp")
RATINGS_OUT = os.path.join(ROOT, "app", "builder", "professor_rating_data.cpp")

ACCENTS = ["coral", "blue", "green", "plum", "gold", "teal", "indigo", "rose"]
DAYS = {"Sun": 1, "Mon": 2, "Tue": 3, "Wed": 4, "Thu": 5, "Fri": 6, "Sat": 7}
DOT = " \u00b7 "

# The offering as the rest of the program expects it: per subject, courses and section choices.
EXPECTED_SUBJECTS = {
    "ANCH": (1, 1), "ANTH": (7, 7), "ARAB": (5, 5), "ARTH": (8, 9), "ARTT": (9, 11), "ASAM": (2, 2),
    "ASLG": (2, 3), "ASTR": (3, 6), "BIOL": (11, 21), "BLST": (7, 7), "CHEM": (9, 31), "CHIN": (7, 11),
    "CLST": (3, 3), "COGS": (1, 1), "CPSC": (12, 35), "DANC": (40, 55), "ECON": (15, 27), "EDUC": (10, 11),
    "ENGL": (27, 34), "ENGR": (12, 25), "ENVS": (19, 20), "FMST": (8, 8), "FREN": (9, 10), "GLBL": (4, 5),
    "GMST": (4, 4), "GREK": (2, 2), "GSST": (2, 2), "HIST": (12, 12), "JPNS": (6, 9), "LALS": (2, 2),
    "LATN": (2, 2), "LING": (13, 16), "LITR": (7, 7), "MATH": (14, 49), "MUSI": (20, 37), "PEAC": (5, 5),
    "PHED": (27, 36), "PHIL": (12, 12), "PHYS": (9, 21), "POLS": (14, 15), "PSYC": (14, 16), "RELG": (8, 8),
    "RUSS": (4, 4), "SOAN": (4, 4), "SOCI": (5, 5), "SPAN": (10, 13), "STAT": (4, 6), "THEA": (8, 9),
}
EXPECTED_OPTIONS_PER_COURSE = {1: 349, 2: 60, 3: 3, 4: 15, 5: 4, 6: 3, 7: 1, 8: 1, 12: 1, 18: 1, 23: 1}
EXPECTED_MEETINGS_PER_OPTION = {1: 149, 2: 274, 3: 130, 4: 49, 5: 41, 6: 1}
EXPECTED_COMPONENTS_PER_OPTION = {0: 464, 1: 170, 2: 10}

CODE_RE = re.compile(r"^([A-Z]{4}) ([0-9]{3})([A-Z]{1,2})?$")
SECTION_RE = re.compile(r"^(0[1-6]|10|20|[A-F]|01W)$")
COMPONENT_LABELS = (
    {f"Lab {x}" for x in "ABCDEFMRTW"} | {"Lab MA", "Lab MB", "Lab WA", "Lab WB"}
    | {f"Problem {x}" for x in "ABCDEX"} | {"Seminar B", "Drill A", "Drill B", "Language A", "Language B",
                                           "Attachment A", "Attachment H"})
PERSON_RE = re.compile(r"^[^,/]+$")
ROOM_RE = re.compile(r"^[A-Z][A-Za-z'.\- ]*[a-z] ([0-9]{3}[A-Z]?|[A-Z][A-Z ]*[A-Z])$")
# What each kind of room hosts follows from the course (subject and title) and the part that meets
# there: labs in labs, swimming in the pool, drawing in the drawing studio.
SCIENCE_SUBJECTS = {"ASTR", "BIOL", "CHEM", "ENVS", "PHYS", "PSYC", "COGS"}
QUANTITATIVE_SUBJECTS = {"CPSC", "ENGR", "MATH", "STAT"}
PE_SPACES = [("swim|lifeguard|aqua", "pool"), ("tennis", "tennis courts"), ("squash", "squash courts"),
             ("badminton|volleyball", "gym"), ("strength", "weight room"), ("fitness", "fitness center"),
             ("running|marathon", "track"), ("frisbee", "playing field"), ("climbing", "climbing wall"),
             ("tai chi|mindful|self-defense", "mat room"), ("golf", "golf nets")]
ART_STUDIOS = [("drawing", "drawing studio"), ("painting", "painting studio"), ("sculpture", "sculpture studio"),
               ("ceramics", "ceramics studio"), ("printmaking", "printshop"), ("photography", "darkroom"),
               ("digital", "digital media lab"), ("senior studio", "painting studio")]
ROOM_KINDS = {kind for _, kind in PE_SPACES + ART_STUDIOS} | {
    "dance studio", "studio theater", "dance seminar room", "rehearsal hall", "music technology lab",
    "music classroom", "stage", "theater classroom", "arts classroom", "observatory", "science lab",
    "science classroom", "computer lab", "engineering lab", "quantitative classroom", "classroom"}


def room_kind_for(code, title, label, start):
    """The kind of room a meeting of this course part needs, or None when no rule knows it."""
    subject, t, lab = code[:4], title.lower(), label.startswith("Lab")
    if subject == "PHED":
        return next((kind for pattern, kind in PE_SPACES if re.search(pattern, t)), None)
    if subject == "DANC":
        if re.search("history|cultures|social|pedagogy|anatomy|studies", t):
            return "dance seminar room"
        return "studio theater" if "lighting" in t else "dance studio"
    if subject == "MUSI":
        if re.search("orchestra|chorus|ensemble|chamber|opera", t):
            return "rehearsal hall"
        return "music technology lab" if "electronic" in t else "music classroom"
    if subject == "THEA":
        return "stage" if re.search("acting|voice|directing|company", t) else "theater classroom"
    if subject == "ARTT":
        return next((kind for pattern, kind in ART_STUDIOS if pattern in t), None)
    if subject in ("ARTH", "FMST"):
        return "digital media lab" if "video production" in t else "arts classroom"
    if subject == "ASTR" and lab and start >= 18 * 60:
        return "observatory"
    if subject in SCIENCE_SUBJECTS:
        return "science lab" if lab else "science classroom"
    if subject == "CPSC" and lab:
        return "computer lab"
    if subject == "ENGR" and lab:
        return "engineering lab"
    return "quantitative classroom" if subject in QUANTITATIVE_SUBJECTS else "classroom"


def half_term(title):
    t = title.lower()
    return 2 if "fall ii" in t else 1 if "fall i" in t else 0


RATING_NAME_RE = re.compile(r"^[A-Za-z'\-.]+( [A-Za-z'\-.]+){1,3}$")


class SourceError(Exception):
    pass


def fail(line_no, message):
    raise SourceError(f"line {line_no}: {message}")


# ------------------------------------------------------------------------------------------ parsing

def parse_catalog(path):
    subjects = []  # (code, name, icon, accent)
    rooms = {}     # room -> kind
    courses = []   # dict(code, title, line, options=[dict(id, instructor, meetings=[...])])
    with open(path, encoding="utf-8") as f:
        for n, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            if line.startswith("subject "):
                parts = [p.strip() for p in line[len("subject "):].split("|")]
                if len(parts) != 4:
                    fail(n, "a subject line is: subject CODE | name | icon | accent")
                subjects.append(tuple(parts))
            elif line.startswith("room "):
                parts = [p.strip() for p in line[len("room "):].split("|")]
                if len(parts) != 2 or parts[1] not in ROOM_KINDS:
                    fail(n, "a room line is: room BUILDING ROOM | kind, with a known kind")
                if parts[0] in rooms:
                    fail(n, f"room {parts[0]!r} declared twice")
                rooms[parts[0]] = parts[1]
            elif line.startswith("course "):
                parts = [p.strip() for p in line[len("course "):].split("|", 1)]
                if len(parts) != 2:
                    fail(n, "a course line is: course CODE | title")
                courses.append(dict(code=parts[0], title=parts[1], line=n, options=[]))
            elif line.startswith("  option "):
                if not courses:
                    fail(n, "option before any course")
                body = line[len("  option "):]
                if " | " in body:
                    oid, instructor = body.split(" | ", 1)
                elif body.endswith(" |"):
                    oid, instructor = body[:-2], ""
                else:
                    fail(n, "an option line is: option ID | instructors (may be empty)")
                courses[-1]["options"].append(dict(id=oid, instructor=instructor, line=n, meetings=[]))
            elif line.startswith("    "):
                if not courses or not courses[-1]["options"]:
                    fail(n, "meeting before any option")
                m = re.match(r"^    (Sun|Mon|Tue|Wed|Thu|Fri|Sat) (\d\d):(\d\d)-(\d\d):(\d\d) \| ([^|]+) \| (.+)$", line)
                if not m:
                    fail(n, "a meeting line is: Day HH:MM-HH:MM | label | location")
                start = int(m.group(2)) * 60 + int(m.group(3))
                end = int(m.group(4)) * 60 + int(m.group(5))
                courses[-1]["options"][-1]["meetings"].append(
                    dict(weekday=DAYS[m.group(1)], start=start, end=end, label=m.group(6), location=m.group(7), line=n))
            else:
                fail(n, "unrecognised line")
    return subjects, courses, rooms


def parse_ratings(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for n, raw in enumerate(f, 1):
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            parts = [p.strip() for p in line.split("|")]
            if len(parts) != 4:
                fail(n, "a rating line is: id | name | rating | count")
            try:
                rid, rating, count = int(parts[0]), parts[2], int(parts[3])
            except ValueError:
                fail(n, "id and count must be whole numbers")
            if not re.match(r"^[1-5]\.[0-9]$", rating) or not (10 <= round(float(rating) * 10) <= 50):
                fail(n, "the rating is written with one decimal, from 1.0 to 5.0")
            rows.append(dict(id=rid, name=parts[1], tenths=round(float(rating) * 10), count=count, line=n))
    return rows


# ------------------------------------------------------------------------------------------ checks

def check_catalog(subjects, courses):
    problems = []

    def expect(cond, message):
        if not cond:
            problems.append(message)

    codes = [s[0] for s in subjects]
    expect(codes == sorted(codes), "subjects must be listed in ascending code order")
    expect(len(set(codes)) == len(codes) == 48, "48 distinct subjects")
    expect(len({s[1] for s in subjects}) == len(subjects), "no department name shared by two subjects")
    for i, (code, name, icon, accent) in enumerate(subjects):
        expect(accent == ACCENTS[i % 8], f"{code}: accent must be {ACCENTS[i % 8]}")
    by_code = {s[0]: s for s in subjects}

    option_ids = set()
    keys = set()
    per_subject = collections.defaultdict(lambda: [0, 0])
    options_per_course = collections.Counter()
    meetings_per_option = collections.Counter()
    components_per_option = collections.Counter()
    lengths = collections.Counter()
    weekdays = collections.Counter()
    odd_starts = []
    locations = collections.Counter()
    empty_instructors = 0
    starts, ends = [], []
    component_courses = 0
    seminar_pairs = attachment_pairs = 0

    for c in courses:
        where = f"{c['code']} (line {c['line']})"
        m = CODE_RE.match(c["code"])
        if not m:
            problems.append(f"{where}: malformed code")
            continue
        subject = m.group(1)
        expect(subject in by_code, f"{where}: unknown subject")
        expect(4 <= len(c["title"]) <= 90, f"{where}: title must have 4 to 90 characters")
        expect(c["title"] == c["title"].strip() and "|" not in c["title"], f"{where}: title has stray blanks or a bar")
        key = c["code"] + "|" + c["title"]
        expect(key not in keys, f"{where}: course key repeated")
        keys.add(key)
        per_subject[subject][0] += 1
        per_subject[subject][1] += len(c["options"])
        options_per_course[len(c["options"])] += 1
        expect(len(c["options"]) > 0, f"{where}: a course needs at least one option")
        ids = [o["id"] for o in c["options"]]
        expect(ids == sorted(ids), f"{where}: options must be in ascending order of id")
        with_components = [len(o["id"].split("+")) > 1 for o in c["options"]]
        expect(all(with_components) or not any(with_components), f"{where}: mixes options with and without components")
        component_courses += all(with_components)
        for o in c["options"]:
            ow = f"{o['id']} (line {o['line']})"
            expect(o["id"].startswith(c["code"] + "-"), f"{ow}: id must start with the course code and '-'")
            parts = o["id"][len(c["code"]) + 1:].split("+")
            expect(bool(SECTION_RE.match(parts[0])), f"{ow}: malformed section")
            for p in parts[1:]:
                expect(p in COMPONENT_LABELS, f"{ow}: unknown component label {p!r}")
            expect(o["id"] not in option_ids, f"{ow}: option id repeated")
            option_ids.add(o["id"])
            components_per_option[len(parts) - 1] += 1
            meetings_per_option[len(o["meetings"])] += 1
            # Instructor text: components joined by " / ", people as family,given pairs.
            if o["instructor"] == "":
                empty_instructors += 1
            else:
                comps = o["instructor"].split(" / ")
                expect(len(comps) == len(parts), f"{ow}: one instructor group per component")
                for g in comps:
                    names = g.split(",")
                    expect(len(names) in (2, 4, 6) and all(x and x == x.strip() for x in names),
                           f"{ow}: instructors are family,given pairs without blanks around commas")
            order = [(mt["weekday"], mt["start"]) for mt in o["meetings"]]
            expect(order == sorted(order), f"{ow}: meetings must be sorted by weekday and start")
            labels_seen = set()
            for mt in o["meetings"]:
                mw = f"line {mt['line']}"
                expect(mt["label"] in parts, f"{mw}: meeting label must name a part of its option")
                labels_seen.add(mt["label"])
                expect(mt["start"] < mt["end"], f"{mw}: start must be before end")
                starts.append(mt["start"])
                ends.append(mt["end"])
                lengths[mt["end"] - mt["start"]] += 1
                weekdays[mt["weekday"]] += 1
                if mt["start"] % 5:
                    odd_starts.append(mt["start"])
                loc = mt["location"]
                locations[loc] += 1
                if loc not in ("TBA", "Off Campus"):
                    for r in re.split(r",", loc):
                        rr = re.sub(r"^(.* [0-9]{3})/[0-9]{3}$", r"\1", r)
                        expect(bool(ROOM_RE.match(rr)), f"{mw}: location {loc!r} is not 'Building ROOM'")
            expect(labels_seen == set(parts), f"{ow}: every part needs at least one meeting")
            ms = o["meetings"]
            for i in range(len(ms)):
                for j in range(i + 1, len(ms)):
                    a, b = ms[i], ms[j]
                    same = (a["weekday"], a["start"], a["end"]) == (b["weekday"], b["start"], b["end"])
                    if a["weekday"] == b["weekday"] and a["start"] < b["end"] and b["start"] < a["end"] and not same:
                        problems.append(f"{ow}: meetings on lines {a['line']} and {b['line']} overlap")
            sig = collections.Counter((mt["weekday"], mt["start"], mt["end"]) for mt in o["meetings"])
            if any(v > 1 for v in sig.values()):
                if parts[1:] == ["Seminar B"]:
                    seminar_pairs += 1
                elif parts[1].startswith("Attachment"):
                    attachment_pairs += 1
                else:
                    problems.append(f"{ow}: identical meetings only for seminar and attachment options")

    # Stored order: department name, code, title.
    order_keys = [(by_code[CODE_RE.match(c["code"]).group(1)][1], c["code"], c["title"]) for c in courses]
    expect(order_keys == sorted(order_keys), "courses must be in stored order: department name, code, title")

    for code, (nc, no) in EXPECTED_SUBJECTS.items():
        got = tuple(per_subject.get(code, (0, 0)))
        expect(got == (nc, no), f"{code}: {got[0]} courses / {got[1]} options, expected {nc} / {no}")
    expect(len(courses) == 439, f"{len(courses)} courses, expected 439")
    expect(len(option_ids) == 644, f"{len(option_ids)} options, expected 644")
    total_meetings = sum(lengths.values())
    expect(total_meetings == 1494, f"{total_meetings} meetings, expected 1494")
    expect(dict(options_per_course) == EXPECTED_OPTIONS_PER_COURSE,
           f"options per course {dict(sorted(options_per_course.items()))}")
    expect(dict(meetings_per_option) == EXPECTED_MEETINGS_PER_OPTION,
           f"meetings per option {dict(sorted(meetings_per_option.items()))}")
    expect(dict(components_per_option) == EXPECTED_COMPONENTS_PER_OPTION,
           f"components per option {dict(sorted(components_per_option.items()))}")
    expect(component_courses == 68, f"{component_courses} courses with components, expected 68")
    distinct_codes = {c["code"] for c in courses}
    expect(len(distinct_codes) == 435, f"{len(distinct_codes)} distinct codes, expected 435")
    plain_codes = [x for x in distinct_codes if re.match(r"^[A-Z]{4} [0-9]{3}$", x)]
    expect(len(plain_codes) == 302, f"{len(plain_codes)} codes without suffix, expected 302")
    expect(weekdays[1] == 2 and weekdays[7] == 2, f"weekend meetings: {weekdays[1]} Sunday, {weekdays[7]} Saturday")
    expect(min(starts) == 480 and max(starts) == 1200, f"starts from {min(starts)} to {max(starts)}")
    expect(min(ends) == 555 and max(ends) == 1380, f"ends from {min(ends)} to {max(ends)}")
    expect(len(odd_starts) == 24 and odd_starts.count(871) == 23 and 741 in odd_starts,
           f"start minutes off the five-minute grid: {sorted(collections.Counter(odd_starts).items())}")
    expect(locations["TBA"] == 26, f"{locations['TBA']} TBA meetings, expected 26")
    expect(locations["Off Campus"] == 5, f"{locations['Off Campus']} Off Campus meetings, expected 5")
    expect(empty_instructors == 1, f"{empty_instructors} options without instructor, expected 1")
    expect(seminar_pairs == 20 and attachment_pairs == 3,
           f"{seminar_pairs} seminar and {attachment_pairs} attachment options with identical meetings")
    common = [length for length, _ in lengths.most_common(5)]
    expect(common == [75, 50, 165, 90, 180], f"commonest lengths {lengths.most_common(7)}")
    half_term = [c for c in courses if "fall i" in c["title"].lower()]
    expect(len(half_term) == 26 and all(c["code"].startswith("PHED") and re.search(r"Fall II?$", c["title"])
                                         for c in half_term), "26 half-term courses, all PHED, tag at the end")
    return problems


def check_people_and_rooms(courses, rooms):
    """Rooms fit what they host, their numbers look like a real building's, and no person or room
    is in two places at once. A course's own parts (a lecture and its labs, one class listed under
    two sections) may share a person; a room only the same class at the same times. Across
    different courses, nobody is named on two section choices that meet at once."""
    problems = []
    # Irregular numbering: no three numbers of one building in a row (step 1) or every other (step 2).
    numbers = collections.defaultdict(set)
    for room in rooms:
        m = re.match(r"^(.* )([0-9]{3})(?:/([0-9]{3}))?$", room)
        if m:
            numbers[m.group(1).strip()] |= {int(x) for x in m.groups()[1:] if x}
    for building, nums in sorted(numbers.items()):
        for n in sorted(nums):
            for step in (1, 2):
                if n + step in nums and n + 2 * step in nums:
                    problems.append(f"{building}: rooms {n}, {n + step}, {n + 2 * step} run in a tidy sequence")

    # One entry per class part: a course's part meets at the same times in every option naming it.
    booked = {}  # (course key, label, times) -> (people, rooms, half term, where)
    for c in courses:
        key = c["code"] + "|" + c["title"]
        for o in c["options"]:
            parts = o["id"][len(c["code"]) + 1:].split("+")
            groups = o["instructor"].split(" / ") if o["instructor"] else []
            by_label = collections.defaultdict(list)
            for mt in o["meetings"]:
                by_label[mt["label"]].append(mt)
            for label, mts in by_label.items():
                names = groups[parts.index(label)].split(",") if len(groups) == len(parts) else []
                people = {names[i] + "," + names[i + 1] for i in range(0, len(names) - 1, 2)}
                people = {p for p in people if not p.startswith("Staff,")}
                used = set()
                for mt in mts:
                    if mt["location"] in ("TBA", "Off Campus"):
                        continue
                    for room in mt["location"].split(","):
                        used.add(room)
                        kind = rooms.get(room)
                        need = room_kind_for(c["code"], c["title"], label, mt["start"])
                        if kind is None:
                            problems.append(f"line {mt['line']}: room {room!r} is not declared")
                        elif need is None:
                            problems.append(f"line {mt['line']}: no rule says which room {c['code']} needs")
                        elif kind != need:
                            problems.append(f"line {mt['line']}: {c['code']} {label} needs a {need}, not the {kind} {room!r}")
                times = tuple((mt["weekday"], mt["start"], mt["end"]) for mt in mts)
                entry = booked.setdefault((key, label, times), [set(), set(), half_term(c["title"]), mts[0]["line"]])
                entry[0] |= people
                entry[1] |= used

    def overlap(a, b):
        return any(x[0] == y[0] and x[1] < y[2] and y[1] < x[2] for x in a for y in b)

    entries = list(booked.items())
    by_day = collections.defaultdict(list)
    for i, ((_, _, times), _) in enumerate(entries):
        for day in {t[0] for t in times}:
            by_day[day].append(i)
    seen = set()
    for day, indices in by_day.items():
        for ai in range(len(indices)):
            for bi in range(ai + 1, len(indices)):
                i, j = indices[ai], indices[bi]
                if (i, j) in seen:
                    continue
                (ka, la, ta), (pa, ra, ha, wa) = entries[i]
                (kb, lb, tb), (pb, rb, hb, wb) = entries[j]
                if (ha and hb and ha != hb) or not overlap(ta, tb):
                    continue
                seen.add((i, j))
                if ka != kb and pa & pb:
                    problems.append(f"lines {wa} and {wb}: {', '.join(sorted(pa & pb))} teaches two classes at once")
                if ra & rb and not (ka == kb and ta == tb):
                    problems.append(f"lines {wa} and {wb}: {', '.join(sorted(ra & rb))} hosts two classes at once")
    problems += named_on_two_courses_at_once(courses)
    unused = set(rooms) - {r for (_, (_, used, _, _)) in entries for r in used}
    for room in sorted(unused):
        problems.append(f"room {room!r} is declared but never used")
    return problems


def named_on_two_courses_at_once(courses):
    """A section choice shows all its people together ("Lecturer / Lab instructor") beside every
    one of its meetings, so across two different courses everyone named on a choice counts as
    being at each of its meetings, whichever part they teach."""
    problems = []
    choices = []  # (course key, people, times, half term, line, id), one per distinct choice
    seen = set()
    for c in courses:
        key = c["code"] + "|" + c["title"]
        for o in c["options"]:
            names = o["instructor"].replace(" / ", ",").split(",") if o["instructor"] else []
            people = frozenset(names[i] + "," + names[i + 1] for i in range(0, len(names) - 1, 2)
                               if names[i] != "Staff")
            times = tuple((mt["weekday"], mt["start"], mt["end"]) for mt in o["meetings"])
            if people and (key, people, times) not in seen:
                seen.add((key, people, times))
                choices.append((key, people, times, half_term(c["title"]), o["line"], o["id"]))
    for i, (ka, pa, ta, ha, la, ia) in enumerate(choices):
        for kb, pb, tb, hb, lb, ib in choices[i + 1:]:
            if ka == kb or not pa & pb or (ha and hb and ha != hb):
                continue
            if any(x[0] == y[0] and x[1] < y[2] and y[1] < x[2] for x in ta for y in tb):
                problems.append(f"lines {la} and {lb}: {', '.join(sorted(pa & pb))} is named on {ia} and {ib}, "
                                "which meet at once")
    return problems


def normalized(text):
    import unicodedata
    folded = unicodedata.normalize("NFD", text.casefold())
    return "".join(ch for ch in folded if unicodedata.category(ch)[0] in "LMN" and unicodedata.category(ch) != "Mn")


def check_ratings(rows):
    problems = []

    def expect(cond, message):
        if not cond:
            problems.append(message)

    expect(len(rows) == 317, f"{len(rows)} ratings, expected 317")
    names = [r["name"] for r in rows]
    expect(names == sorted(names), "ratings must be in ascending order of name")
    expect(len({r["id"] for r in rows}) == len(rows), "rating ids must be distinct")
    for r in rows:
        w = f"line {r['line']}"
        expect(0 < r["id"] <= 9_999_999, f"{w}: id must be positive with at most seven digits")
        expect(bool(RATING_NAME_RE.match(r["name"])), f"{w}: name must be 2 to 4 words of ASCII letters")
        expect(1 <= r["count"] <= 94, f"{w}: count must be 1 to 94")
    expect(sum(n.count(".") for n in names) == 1, "exactly one name carries a period")
    return problems


# ------------------------------------------------------------------------------------------ output

class Pool:
    """One UTF-16 text block; every string is an (offset, length) view into it."""

    def __init__(self):
        self.index = {}
        self.parts = []
        self.size = 0

    def ref(self, text):
        if text not in self.index:
            self.index[text] = (self.size, len(text.encode("utf-16-le")) // 2)
            self.parts.append(text)
            self.size += self.index[text][1]
        off, length = self.index[text]
        return f"{{{off}, {length}}}"

    def literal_lines(self):
        out = []
        for text in self.parts:
            esc = []
            for ch in text:
                if ch in '"\\':
                    esc.append("\\" + ch)
                elif 32 <= ord(ch) < 127:
                    esc.append(ch)
                elif ord(ch) <= 0xFFFF:
                    esc.append(f"\\u{ord(ch):04X}")
                else:
                    esc.append(f"\\U{ord(ch):08X}")
            out.append('    u"' + "".join(esc) + '"')
        return out


HEADER = "// Generated by tools/catalog/generate_catalog.py from tools/catalog/{src}. Do not edit by hand.\n"


def emit_catalog(subjects, courses):
    pool = Pool()
    by_code = {s[0]: s for s in subjects}
    course_rows, option_rows, meeting_rows = [], [], []
    for c in courses:
        subject = c["code"][:4]
        _, name, icon, accent = by_code[subject]
        first_option = len(option_rows)
        for o in c["options"]:
            first_meeting = len(meeting_rows)
            for mt in o["meetings"]:
                meeting_rows.append(f"    {{{mt['weekday']}, {mt['start']}, {mt['end']}, {pool.ref(mt['label'])}, "
                                    f"{pool.ref(mt['location'])}}},")
            label = o["id"][len(c["code"]) + 1:].replace("+", DOT)
            option_rows.append(f"    {{{pool.ref(o['id'])}, {pool.ref(label)}, {pool.ref(o['instructor'])}, "
                               f"{first_meeting}, {len(o['meetings'])}}},")
        course_rows.append(f"    {{{pool.ref(subject)}, {pool.ref(c['code'])}, {pool.ref(c['title'])}, {pool.ref(name)}, "
                           f"{pool.ref(icon)}, {pool.ref(c['code'] + '|' + c['title'])}, CourseAccent::{accent}, "
                           f"{first_option}, {len(c['options'])}}},")
    out = [HEADER.format(src="catalog_source.txt"),
           '#include "catalog/catalog_data.h"', "", "namespace catalogdata {", "",
           "// Every text of the catalog, back to back; the rows below point into it.",
           f"const char16_t kText[{pool.size + 1}] ="]
    out += pool.literal_lines()
    out[-1] += ";"
    out += ["", f"const CourseRow kCourses[kCourseCount] = {{"] + course_rows + ["};", ""]
    out += [f"const OptionRow kOptions[kOptionCount] = {{"] + option_rows + ["};", ""]
    out += [f"const MeetingRow kMeetings[kMeetingCount] = {{"] + meeting_rows + ["};", ""]
    counts = (len(course_rows), len(option_rows), len(meeting_rows))
    out += ["// The header fixes the table sizes; a source with other counts must not fill them with zeros.",
            f"static_assert(kCourseCount == {counts[0]} && kOptionCount == {counts[1]} && kMeetingCount == {counts[2]});",
            "", "}  // namespace catalogdata", ""]
    return "\n".join(out), counts


def emit_ratings(rows):
    pool = Pool()
    lines = [f"    {{{r['id']}, {pool.ref(r['name'])}, {r['tenths']}, {r['count']}}}," for r in rows]
    out = [HEADER.format(src="ratings_source.txt"),
           '#include "builder/professor_rating_data.h"', "", "namespace ratingdata {", "",
           f"const char16_t kText[{pool.size + 1}] ="]
    out += pool.literal_lines()
    out[-1] += ";"
    out += ["", "const RatingRow kRatings[kRatingCount] = {"] + lines + ["};", "",
            "// The header fixes the table size; a source with another count must not fill it with zeros.",
            f"static_assert(kRatingCount == {len(lines)});", "", "}  // namespace ratingdata", ""]
    return "\n".join(out), len(lines)


class ArgumentParser(argparse.ArgumentParser):
    """Refuses a wrong call as every program of the project does: it names the program and points to --help."""

    def error(self, message):
        self.exit(2, f"{self.prog}: {message}\nTry '{self.prog} --help' for more information.\n")


def main(argv):
    # The first paragraph of the module's text is the usage; an unknown argument is refused.
    parser = ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--check", action="store_true", help="check both sources and write nothing")
    check_only = parser.parse_args(argv).check
    try:
        subjects, courses, rooms = parse_catalog(CATALOG_SOURCE)
        ratings = parse_ratings(RATINGS_SOURCE)
    except SourceError as e:
        print(f"catalog source: {e}", file=sys.stderr)
        return 1
    problems = check_catalog(subjects, courses) + check_people_and_rooms(courses, rooms) + check_ratings(ratings)
    if problems:
        for p in problems:
            print("problem:", p, file=sys.stderr)
        return 1
    if check_only:
        print("sources are consistent")
        return 0
    text, counts = emit_catalog(subjects, courses)
    with open(CATALOG_OUT, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    rtext, nratings = emit_ratings(ratings)
    with open(RATINGS_OUT, "w", encoding="utf-8", newline="\n") as f:
        f.write(rtext)
    print(f"wrote {counts[0]} courses, {counts[1]} options, {counts[2]} meetings and {nratings} ratings")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
