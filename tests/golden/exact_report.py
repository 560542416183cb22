#!/usr/bin/env python3
"""The screen of one whole run, computed a second way: exact rational
arithmetic (fractions.Fraction) rounded as the system rounds, written apart
from vist and sharing nothing with its code.

Every operation of an expression is rounded to a 64-bit significand (round
to nearest, ties to even, the x87's exponent range), every stored value to
single precision; typed answers and table fields are parsed and rounded the
same way; the figures go through the report's pictures and the screen's
write and wrap rules; the result is printed as the pipe front end prints a
final screen: 25 lines of UTF-8, trailing blanks dropped, each ended by LF.

Usage: exact_report.py [--check FILE] TABLES_DIR ANSWER...
  TABLES_DIR  the folder of the table files
  ANSWER      each typed line, in order: the first answer, then the second
              (again after each rejected scoring system)
  --check     compare with FILE instead of printing; status 1 and a diff
              when they differ

Refused, with status 3: a run that a fault ends (division by zero,
overflow, a file missing or too short), since its error report carries a
place number that is vist's own; and, with an exception, a number whose
power of ten lies beyond 10^18 either way, which is formed approximately.
Colours are left out: a pipe shows none.
"""
import difflib
import pathlib
import sys
from fractions import Fraction

ZERO = Fraction(0)
ONE = Fraction(1)


# --- Rounding ---------------------------------------------------------------

class Format:
    """A binary floating-point format: significand bits, smallest normal
    exponent, largest exponent."""

    def __init__(self, bits, emin, emax):
        self.bits, self.emin, self.emax = bits, emin, emax


EXTENDED = Format(64, -16382, 16383)
DOUBLE = Format(53, -1022, 1023)
SINGLE = Format(24, -126, 127)


class Overflow(Exception):
    pass


def power_of_two(e):
    return Fraction(2) ** e


def binary_exponent(a):
    """e with 2**e <= a < 2**(e+1), for a > 0."""
    e = a.numerator.bit_length() - a.denominator.bit_length()
    if a < power_of_two(e):
        e -= 1
    return e


def nearest_even(x):
    """x rounded to a whole number, ties to even."""
    whole, rest = divmod(x.numerator, x.denominator)
    twice = 2 * rest
    if twice > x.denominator or (twice == x.denominator and whole % 2 == 1):
        whole += 1
    return whole


def round_to(x, fmt):
    """x rounded to nearest in fmt, ties to even, subnormals below its
    normal range; Overflow beyond its largest finite value."""
    if x == 0:
        return ZERO
    sign = -1 if x < 0 else 1
    a = abs(x)
    e = max(binary_exponent(a), fmt.emin)
    quantum = power_of_two(e - fmt.bits + 1)
    r = nearest_even(a / quantum) * quantum
    if r >= power_of_two(fmt.emax + 1):
        raise Overflow()
    return sign * r


# --- The arithmetic of a statement -------------------------------------------

class RunEnds(Exception):
    """The run ends with a run-time error."""

    def __init__(self, number, where):
        super().__init__(f"run-time error {number} in {where}")
        self.number = number


class Arith:
    """Extended-precision operations and single-precision stores; a fault is
    recorded (the first only) and reported at the end of its statement."""

    def __init__(self):
        self.pending = 0

    def fault(self, number):
        if self.pending == 0:
            self.pending = number
        return ZERO

    def ext(self, x):
        try:
            return round_to(x, EXTENDED)
        except Overflow:
            return self.fault(6)

    def add(self, a, b):
        return self.ext(a + b)

    def sub(self, a, b):
        return self.ext(a - b)

    def mul(self, a, b):
        return self.ext(a * b)

    def div(self, a, b):
        if b == 0:
            return self.fault(11)
        return self.ext(a / b)

    def store(self, x):
        try:
            return round_to(x, SINGLE)
        except Overflow:
            return self.fault(6)

    def statement_end(self, where):
        if self.pending:
            raise RunEnds(self.pending, where)


# --- Number parsing ------------------------------------------------------------

DIGITS = "0123456789"


def parse_number(text):
    """(value in extended precision, characters used) of the number at the
    start of text; a text that is not a number gives 0."""
    if text.startswith("&"):
        return parse_radix(text)
    i = 0
    if i < len(text) and text[i] in "+-":
        i += 1
    negative = text.startswith("-")
    start = i
    while i < len(text) and text[i] in DIGITS:
        i += 1
    integer = text[start:i]
    fraction = ""
    if i < len(text) and text[i] == ".":
        i += 1
        start = i
        while i < len(text) and text[i] in DIGITS:
            i += 1
        fraction = text[start:i]
    digits = integer + fraction
    if not digits or len(digits) > 18:
        return ZERO, i
    exponent = 0
    if i < len(text) and text[i] in "EeDd":
        j = i + 1
        exponent_negative = False
        if j < len(text) and text[j] in "+-":
            exponent_negative = text[j] == "-"
            j += 1
        if j >= len(text) or text[j] not in DIGITS:
            return ZERO, max(j - 1, i)
        while j < len(text) and text[j] in DIGITS:
            exponent = exponent * 10 + int(text[j])
            if exponent > 324:
                return ZERO, j
            j += 1
        if exponent_negative:
            exponent = -exponent
        if not -306 <= exponent - len(fraction) <= 306:
            return ZERO, j - 1
        i = j
    scale = exponent - len(fraction)
    if abs(scale) > 18:
        raise NotImplementedError(f"{text[:i]!r}: a power of ten beyond 10^18 is formed "
                                  "approximately; choose inputs without one")
    value = round_to(int(digits) * Fraction(10) ** scale, EXTENDED)
    return (-value if negative else value), i


def parse_radix(text):
    radix, i = 8, 1
    if i < len(text) and text[i] in "BbHhOoQq":
        radix = {"b": 2, "h": 16, "o": 8, "q": 8}[text[i].lower()]
        i += 1
    value, start = 0, i
    while i < len(text) and text[i].lower() in "0123456789abcdef"[:radix]:
        value = value * radix + int(text[i], 16)
        i += 1
        if value > 65535:
            return ZERO, i
    if i == start:
        return ZERO, i
    return Fraction(value - 65536 if value > 32767 else value), i


class TypedLine:
    """The values of one typed answer, taken one after the other."""

    def __init__(self, line):
        self.line, self.position = line, 0

    def skip_blanks(self):
        while self.position < len(self.line) and self.line[self.position] in " \t\n":
            self.position += 1

    def next_number(self):
        self.skip_blanks()
        value, used = parse_number(self.line[self.position:])
        self.position += used
        self.skip_blanks()
        if self.position < len(self.line) and self.line[self.position] == ",":
            self.position += 1
            self.skip_blanks()
        return value


# --- Table files -----------------------------------------------------------------

class TableFile:
    """Sequential reading of the numbers of one file."""

    def __init__(self, data):
        end = data.find(b"\x1a")
        self.data = data if end < 0 else data[:end]
        self.position = 0

    def next_char(self):
        if self.position >= len(self.data):
            return None
        self.position += 1
        return chr(self.data[self.position - 1])

    def take_back(self):
        self.position -= 1

    def next_number(self):
        c = self.next_char()
        while c == " ":
            c = self.next_char()
        if c is None:
            raise RunEnds(62, "a read past the end of a table file")
        field = ""
        while c is not None:
            if c == ",":
                break
            if c in " \r\n":
                self.skip_separators(c)
                break
            field += c
            if len(field) == 255:
                break
            c = self.next_char()
        return parse_number(field)[0]

    def skip_separators(self, c):
        while c is not None and c in " \t":
            c = self.next_char()
        if c is None or c == ",":
            return
        if c == "\r":
            self.skip_line_feeds()
        elif c == "\n":
            c = self.next_char()
            if c is None:
                return
            if c in "\r\n":
                self.skip_line_feeds()
            else:
                self.take_back()
        else:
            self.take_back()

    def skip_line_feeds(self):
        c = self.next_char()
        while c == "\n":
            c = self.next_char()
        if c is not None:
            self.take_back()


# --- Formatting --------------------------------------------------------------------

def decimal_form(v):
    """(negative, digits D, exponent X) with |v| = D * 10**X."""
    if v == 0:
        return False, "0", 0
    a = abs(v)
    if a.denominator == 1 and a < power_of_two(52):
        return v < 0, str(a.numerator), 0
    x = len(str(a.numerator // a.denominator)) if a >= 1 else 0
    # x - 16 puts 16 digits before the point, give or take one.
    exponent = x - 16
    while a / Fraction(10) ** exponent < 10 ** 15:
        exponent -= 1
    while a / Fraction(10) ** exponent >= 10 ** 16:
        exponent += 1
    digits = nearest_even(a / Fraction(10) ** exponent)
    if digits == 10 ** 16:
        digits, exponent = 10 ** 15, exponent + 1
    return v < 0, str(digits), exponent


def plain_text(v):
    negative, d, x = decimal_form(v)
    n, f = len(d), -x
    if x == 0:
        body = d
    elif x > 0 and n + x <= 16:
        body = d + "0" * x
    elif x < 0 and f <= 16 and n > f:
        body = d[:n - f] + "." + d[n - f:]
    elif x < 0 and f <= 16:
        body = "." + "0" * (f - n) + d
    else:
        e = n - 1 + x
        body = d[0] + ("." + d[1:] if n > 1 else "") + "E" + ("-" if e < 0 else "+") + f"{abs(e):03d}"
    if "." in body:
        mantissa, _, exponent = body.partition("E")
        mantissa = mantissa.rstrip("0").rstrip(".")
        body = mantissa + ("E" + exponent if exponent else "")
    return ("-" if negative else " ") + body + " "


def field_text(v, integer_places, fraction_places, width):
    negative, d, x = decimal_form(v)
    if len(d) - 1 + x < -36:
        negative, d, x = False, "0", 0
    if x >= 0:
        integer, fraction = d + "0" * x, ""
    else:
        padded = d.rjust(-x + 1, "0")
        integer, fraction = padded[:x], padded[x:]
    units = int(integer + fraction[:fraction_places].ljust(fraction_places, "0"))
    if len(fraction) > fraction_places and fraction[fraction_places] >= "5":
        units += 1
    whole, part = divmod(units, 10 ** fraction_places)
    whole_digits = str(whole) if whole else ""
    text = None
    if len(whole_digits) <= integer_places:
        text = (whole_digits or ("0" if integer_places else ""))
        if fraction_places:
            text += "." + str(part).rjust(fraction_places, "0")
        if negative:
            text = "-" + text
    if text is None or len(text) > width:
        return "%" + plain_text(v)[1:] if not negative else "%" + plain_text(v)
    return text.rjust(width)


class Picture:
    """One picture statement: the items of its fields, one at a time."""

    def __init__(self, picture):
        self.picture, self.position = picture, 0

    def item(self, v):
        p, i = self.picture, self.position
        text = ""
        while p[i] not in "#.":
            text += p[i]
            i += 1
        start = i
        while i < len(p) and p[i] in "#.":
            i += 1
        field = p[start:i]
        point = field.find(".")
        integer_places = field.count("#") if point < 0 else field[:point].count("#")
        fraction_places = 0 if point < 0 else field[point + 1:].count("#")
        text += field_text(v, integer_places, fraction_places, len(field))
        while i < len(p) and p[i] not in "#.":
            text += p[i]
            i += 1
        self.position = i if i < len(p) else 0
        return text


VALUE_PICTURE = " ##.####        ##.## "
CONTRACT_PICTURE = "  ##.####   ##.####    ##.##"


# --- The screen ----------------------------------------------------------------------

class Screen:
    ROWS, COLUMNS = 25, 80

    def __init__(self):
        self.cells = [[" "] * self.COLUMNS for _ in range(self.ROWS)]
        self.row, self.column = 1, 1

    def move(self, row, column):
        self.row, self.column = row, column

    def scroll(self):
        del self.cells[0]
        self.cells.insert(23, [" "] * self.COLUMNS)

    def end_line(self):
        self.column = 1
        if self.row <= 23:
            self.row += 1
        elif self.row == 24:
            self.scroll()
        else:
            self.row = 24
            self.scroll()

    def put(self, ch):
        self.cells[self.row - 1][self.column - 1] = ch
        self.column += 1
        if self.column > self.COLUMNS:
            self.end_line()

    def write(self, text):
        if text and (self.column - 1) + len(text) > self.COLUMNS:
            self.end_line()
        for ch in text:
            self.put(ch)

    def dump(self):
        return "".join("".join(line).rstrip(" ") + "\n" for line in self.cells)


# --- The run ---------------------------------------------------------------------------

FIRST_QUESTION = "ВВЕДИТЕ p(n), p(n+2) И KKK "
SECOND_QUESTION = "СИСТЕМА СОЧИ/ЛЕНИНГРАД (1),РОСТОВ (2),СОЧИ С НДГ (3),КОНТРАКТ (n+1) "
HEADER = "  n+1     4 ИГРОКА      MO(n+1)     n+1     3 ИГРОКА      MO(n+1)"
RULE = "-" * 66
RESPONSIBLE_HEADING = " О Т В Е Т С Т В Е Н Н Ы Й      В И С Т"
HALF_HEADING = "П О Л У О Т В Е Т С Т В Е Н Н Ы Й      В И С Т"
CONTRACT_HEADING = "   Kвист     p'(n+2)   MO(n)"
TABLE_FILES = {2: ("3S4.DAT", "3S3.DAT"), 4: ("3R4.DAT", "3R3.DAT"), 6: ("3SN4.DAT", "3SN3.DAT")}


def kkk_default(decimal):
    """A default of KKK: a double constant stored in single precision."""
    return round_to(round_to(Fraction(decimal), DOUBLE), SINGLE)


def single_bits(v):
    """The bit pattern of a positive normal single."""
    e = binary_exponent(v)
    return ((e + 127) << 23) | (int(v / power_of_two(e - 23)) - (1 << 23))


class Variant:
    """One kind of whist: its three figures of the table row and its arrays."""

    def __init__(self, added, base, weighted):
        self.added, self.base, self.weighted = added, base, weighted
        self.mo_n1 = [ZERO] * 5
        self.k_whist = [ZERO] * 5
        self.p_check = [ZERO] * 5
        self.p_n2_prime = [ZERO] * 5
        self.mo_n = [ZERO] * 5


class Run:
    def __init__(self, tables_dir, answers):
        self.tables_dir = pathlib.Path(tables_dir)
        self.answers = list(answers)
        self.screen = Screen()
        self.a = Arith()
        self.t = [[ZERO] * 5 for _ in range(12)]  # t[1..11][row]
        self.responsible = Variant(8, 2, 10)
        self.half = Variant(9, 7, 11)

    def typed_line(self):
        if not self.answers:
            raise SystemExit("exact_report.py: the run asks for more answers than were given")
        line = self.answers.pop(0)
        for ch in line:
            self.screen.put(ch)
        self.screen.end_line()
        return TypedLine(line)

    def stored(self, value, where):
        v = self.a.store(value)
        self.a.statement_end(where)
        return v

    def run(self):
        a, s = self.a, self.screen
        s.move(1, 1)
        s.write(FIRST_QUESTION)
        line = self.typed_line()
        values = [a.store(line.next_number()) for _ in range(3)]
        a.statement_end("the first answer")
        self.p_n, self.p_n2, self.kkk = values
        while True:
            s.move(2, 1)
            s.write(SECOND_QUESTION)
            line = self.typed_line()
            values = [a.store(line.next_number()) for _ in range(2)]
            a.statement_end("the second answer")
            self.system_no, self.contract = values
            self.last_file_no = self.stored(a.mul(2, self.system_no), "the file number")
            self.contract_row = {7: 1, 8: 2, 9: 3, 10: 4}.get(self.contract, 1)
            if self.kkk == 0:
                self.kkk = kkk_default("0.1885" if self.contract_row == 1 else "0.2105")
            if self.last_file_no in TABLE_FILES:
                break
        files = [TableFile(self.read_table(name)) for name in TABLE_FILES[self.last_file_no]]
        self.draw_headings()
        self.compute_q()
        for file_no, table in enumerate(files):
            col_base = 6 if file_no == 0 else 40
            for row in range(1, 5):
                self.one_row(table, row, col_base)
            self.compute_q()
            self.responsible.mo_n[self.contract_row] = ZERO
            self.half.mo_n[self.contract_row] = ZERO
        return s.dump()

    def read_table(self, name):
        path = self.tables_dir / name
        if not path.is_file():
            raise RunEnds(53, f"opening {name}")
        return path.read_bytes()

    def draw_headings(self):
        s = self.screen
        for row, column, text in ((4, 1, HEADER), (5, 3, RULE), (6, 15, RESPONSIBLE_HEADING)):
            s.move(row, column)
            s.write(text)
            s.end_line()

    def compute_q(self):
        a = self.a
        self.q = self.stored(a.div(self.p_n2, a.sub(a.sub(ONE, self.kkk), self.p_n2)), "q")

    def one_row(self, table, row, col_base):
        a, s = self.a, self.screen
        figures = [a.store(table.next_number()) for _ in range(11)]
        a.statement_end("a table row")
        for i, value in enumerate(figures, 1):
            self.t[i][row] = value
        self.sw_a, self.sw_b, self.sw_c, self.sw_d = {
            1: (1, 1, 0, 0), 2: (1, 1, 0, 0), 3: (1, 0, 1, 0), 4: (0, 0, 1, 1)}[row]
        if row == 4:
            self.q = ZERO
        self.evaluate(self.responsible, row)
        self.evaluate(self.half, row)
        for screen_row, variant in ((row + 7, self.responsible), (row + 14, self.half)):
            s.move(screen_row, col_base + 4)
            picture = Picture(VALUE_PICTURE)
            s.write(picture.item(variant.p_check[row]))
            s.write(picture.item(variant.mo_n1[row]))
            s.end_line()
        self.correct(self.responsible, row)
        self.correct(self.half, row)
        for screen_row in (row + 7, row + 14):
            s.move(screen_row, col_base - 3)
            s.write(plain_text(Fraction(6 + row)))
            s.end_line()
        s.move(13, 14)
        s.write(HALF_HEADING)
        s.end_line()
        for variant in (self.responsible, self.half):
            if variant.mo_n[row] == 0:
                variant.mo_n[row] = variant.mo_n1[row]
        c = self.contract_row
        for screen_row, variant in ((22, self.responsible), (23, self.half)):
            s.move(screen_row, col_base - 3)
            picture = Picture(CONTRACT_PICTURE)
            for v in (variant.k_whist[c], variant.p_n2_prime[c], variant.mo_n[c]):
                s.write(picture.item(v))
            s.end_line()
        s.move(20, col_base - 3)
        s.write(CONTRACT_HEADING)
        s.end_line()
        s.move(21, 3)
        s.write(RULE)
        s.end_line()

    def evaluate(self, v, row):
        """MO(n+1), Kвист, the check value and p'(n+2) of one variant."""
        a, t = self.a, lambda i: self.t[i][row]
        p_n, p_n2, kkk, q = self.p_n, self.p_n2, self.kkk, self.q
        sw_a, sw_b, sw_c, sw_d = self.sw_a, self.sw_b, self.sw_c, self.sw_d
        b, w = t(v.base), t(v.weighted)
        terms = [
            a.mul(a.mul(p_n2, a.add(t(v.added), t(1))), sw_b),
            a.mul(a.mul(a.sub(ONE, kkk), t(6)), a.sub(sw_c, sw_d)),
            a.mul(a.mul(a.sub(a.sub(ONE, p_n), a.mul(sw_a, p_n2)), t(1)), a.add(sw_d, sw_b)),
            a.mul(a.mul(a.sub(kkk, p_n), t(1)), a.sub(sw_c, sw_d)),
            a.mul(p_n, t(3)),
        ]
        total = terms[0]
        for term in terms[1:]:
            total = a.add(total, term)
        v.mo_n1[row] = mo = self.stored(total, "MO(n+1)")
        q1 = a.add(q, ONE)
        s54 = a.add(t(5), t(4))
        d = a.sub(s54, a.div(a.add(a.mul(q, w), b), q1))
        n = a.div(a.mul(a.mul(kkk, a.sub(b, w)), q), q1)
        n = a.add(n, s54)
        n = a.add(n, a.mul(p_n, a.sub(t(4), b)))
        n = a.sub(n, mo)
        v.k_whist[row] = k = self.stored(a.div(n, d), "Kвист")
        x = a.sub(mo, a.mul(a.sub(ONE, k), s54))
        y = a.add(a.mul(a.add(a.mul(kkk, q), k), b), a.mul(a.mul(q, w), a.sub(k, kkk)))
        v.p_check[row] = self.stored(a.div(a.sub(x, a.div(y, q1)), a.sub(t(4), b)), "the check value")
        prime = self.stored(a.div(a.mul(q, a.sub(k, kkk)), q1), "p'(n+2)")
        v.p_n2_prime[row] = ZERO if prime < 0 else prime

    def correct(self, v, row):
        """The bounds of Kвист and the MO(n) they fix, for one variant."""
        a, t = self.a, lambda i: self.t[i][row]
        p_n, p_n2, kkk = self.p_n, self.p_n2, self.kkk
        b, w = t(v.base), t(v.weighted)
        s54 = lambda: a.add(t(5), t(4))
        if 1 <= v.k_whist[row]:
            v.k_whist[row] = ONE
            v.p_n2_prime[row] = p_n2
            m = a.add(a.add(a.mul(p_n2, w), a.mul(a.sub(a.sub(ONE, p_n), p_n2), b)), a.mul(p_n, t(4)))
            v.mo_n[row] = self.stored(m, "MO(n) at the upper bound")
        if (1 < row and kkk > v.k_whist[row]) or 0 > v.k_whist[row]:
            v.k_whist[row] = kkk
            v.p_n2_prime[row] = ZERO
            m = a.add(a.add(a.mul(a.sub(ONE, kkk), s54()), a.mul(a.sub(kkk, p_n), b)), a.mul(p_n, t(4)))
            v.mo_n[row] = self.stored(m, "MO(n) at the lower bound")
        k = v.k_whist[row]
        if row == 1 and kkk > k and p_n < k:
            v.p_n2_prime[row] = ZERO
            m = a.add(a.add(a.mul(a.sub(ONE, k), s54()), a.mul(a.sub(k, p_n), b)), a.mul(p_n, t(4)))
            v.mo_n[row] = self.stored(m, "MO(n) of the first row")


def main(argv):
    check = None
    if len(argv) >= 2 and argv[0] == "--check":
        check, argv = argv[1], argv[2:]
    if len(argv) < 2:
        sys.exit(__doc__)
    # The two defaults of KKK as the system holds them.
    assert single_bits(kkk_default("0.1885")) == 0x3E410625
    assert single_bits(kkk_default("0.2105")) == 0x3E578D50
    try:
        screen = Run(argv[0], argv[1:]).run()
    except RunEnds as end:
        print(f"exact_report.py: the run ends with {end}", file=sys.stderr)
        return 3
    if check is None:
        sys.stdout.buffer.write(screen.encode("utf-8"))
        return 0
    expected = pathlib.Path(check).read_bytes().decode("utf-8")
    if expected == screen:
        return 0
    sys.stdout.writelines(difflib.unified_diff(expected.splitlines(True), screen.splitlines(True),
                                               check, "computed"))
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
