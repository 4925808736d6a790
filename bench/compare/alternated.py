"""The pairs that compare_common.sh's alternated_pairs printed, one line a
pair, "our figures | their figures", read back for a script's summary:
medians of the pairs, so that a burst of load on a shared machine hardly
moves a result."""
import statistics

median = statistics.median


def read(text):
    """The pairs of a text: a list of (ours, theirs), each a list of floats."""
    return [tuple([float(v) for v in side.split()] for side in line.split("|"))
            for line in text.splitlines() if line.strip()]


def ratio(pairs, ours=0, theirs=0):
    """The median of the pairs' ratios of our figure `ours` to their `theirs`."""
    return median(a[ours] / b[theirs] for a, b in pairs)


def ours(pairs, i=0):
    return median(a[i] for a, _ in pairs)


def theirs(pairs, i=0):
    return median(b[i] for _, b in pairs)


def note(pairs):
    return f"medians of {len(pairs)} pairs whose first side alternates"
