#!/usr/bin/env python3
"""Expected values for the judging library's tests, computed here from the
formulas alone (Python's standard library only, no code shared with the C++).

Writes one JSON document with a table of cases per statistic: the inputs and
what the C++ must compute from them. Numbers are rounded to 12 significant
digits so that a last-bit difference of the C library's math functions does
not change the file; infinities are the strings "+inf" and "-inf".

    reference_stats.py [--output FILE]     (default: standard output)
"""

import argparse
import decimal
import json
import math
import sys

Z95 = 1.959963984540054


def rounded(x):
    if isinstance(x, float):
        if math.isnan(x):
            raise ValueError("a NaN among the expectations")
        if math.isinf(x):
            return "+inf" if x > 0 else "-inf"
        return float("%.12g" % x)
    return x


class Lcg:
    """A fixed generator, so the cases never depend on Python's own."""

    def __init__(self, seed):
        self.state = seed

    def next(self, bound):
        self.state = (self.state * 6364136223846793005 + 1442695040888963407) % (1 << 64)
        return (self.state >> 33) % bound


# --- Elo ---------------------------------------------------------------------

def elo(p):
    if p <= 0:
        return -math.inf
    if p >= 1:
        return math.inf
    return -400 * math.log10(1 / p - 1)


def estimate(n, mu, var):
    if n == 0:
        return None
    half = Z95 * math.sqrt(var / n)
    low, high = elo(mu - half), elo(mu + half)
    error = (high - low) / 2 if math.isfinite(low) and math.isfinite(high) else math.inf
    return {"samples": n, "score": rounded(mu), "variance": rounded(var), "elo": rounded(elo(mu)),
            "elo_low": rounded(low), "elo_high": rounded(high), "error_95": rounded(error)}


def from_counts(w, d, l):
    n = w + d + l
    if n == 0:
        return None
    mu = (w + d / 2) / n
    var = (w * (1 - mu) ** 2 + d * (0.5 - mu) ** 2 + l * mu ** 2) / n
    return estimate(n, mu, var)


def los(w, l):
    if w + l == 0:
        return 0.5
    return 0.5 + 0.5 * math.erf((w - l) / math.sqrt(2 * (w + l)))


def moments(scores):
    n = len(scores)
    if n == 0:
        return 0, 0.0, 0.0
    mean = math.fsum(scores) / n
    var = math.fsum((x - mean) ** 2 for x in scores) / n
    return n, mean, var


def from_groups(scores):
    n, mean, var = moments(scores)
    return estimate(n, mean, var)


# --- SPRT --------------------------------------------------------------------

def logistic(e):
    return 1 / (1 + 10 ** (-e / 400))


def sprt(params, scores):
    n, mean, var = moments(scores)
    s0, s1 = logistic(params["elo0"]), logistic(params["elo1"])
    llr = 0.0 if n == 0 or var == 0 else n * (s1 - s0) * (2 * mean - s0 - s1) / (2 * var)
    lower = math.log(params["beta"] / (1 - params["alpha"]))
    upper = math.log((1 - params["beta"]) / params["alpha"])
    state = "H1 accepted" if llr >= upper else "H0 accepted" if llr <= lower else "continue"
    return {"llr": rounded(llr), "lower": rounded(lower), "upper": rounded(upper), "state": state}


def forecast(e, var, params):
    """Brownian motion between the bounds, by its drift and step variance;
    in 40-digit decimals, as the ratio of exponentials cancels badly near a
    drift of 0."""
    D = decimal.Decimal
    with decimal.localcontext() as ctx:
        ctx.prec = 40
        s, s0, s1 = D(logistic(e)), D(logistic(params["elo0"])), D(logistic(params["elo1"]))
        alpha, beta, v = D(params["alpha"]), D(params["beta"]), D(var)
        a = (beta / (1 - alpha)).ln()
        b = ((1 - beta) / alpha).ln()
        drift = (s1 - s0) * (2 * s - s0 - s1) / (2 * v)
        step_var = (s1 - s0) ** 2 / v
        if drift == 0:
            return float(-a / (b - a)), float(-a * b / step_var)
        theta = -2 * drift / step_var
        p = (1 - (theta * a).exp()) / ((theta * b).exp() - (theta * a).exp())
        return float(p), float((p * b + (1 - p) * a) / drift)


def samples_for_error(e, var):
    """The smallest N whose 95 % error is below |e|, by doubling then halving."""
    if e == 0:
        return None
    s = logistic(e)

    def error(n):
        half = Z95 * math.sqrt(var / n)
        low, high = elo(s - half), elo(s + half)
        return (high - low) / 2 if math.isfinite(low) and math.isfinite(high) else math.inf

    n = 1
    while error(n) >= abs(e):
        n *= 2
        if n > 1 << 62:
            return None
    low = 0
    while n - low > 1:
        mid = (n + low) // 2
        if error(mid) < abs(e):
            n = mid
        else:
            low = mid
    return n


def game_variance(score, draws):
    w, l = score - draws / 2, 1 - score - draws / 2
    return w * (1 - score) ** 2 + draws * (0.5 - score) ** 2 + l * score ** 2


# --- Plackett-Luce -----------------------------------------------------------

PL = {"mu": 25.0, "sigma": 25 / 3, "beta": 25 / 6, "tau": 25 / 300, "kappa": 1e-4}


def ranks_of(fates):
    """Fates: None survived, else the death round. Rank 1 is best."""
    def key(f):
        return math.inf if f is None else f
    return [1 + sum(1 for g in fates if key(g) > key(f)) for f in fates]


def plackett_luce(ratings, ranks):
    k = len(ratings)
    sigma_sq = [s * s + PL["tau"] ** 2 for _, s in ratings]
    c = math.sqrt(sum(v + PL["beta"] ** 2 for v in sigma_sq))
    e = [math.exp(mu / c) for mu, _ in ratings]
    sum_q = [sum(e[s] for s in range(k) if ranks[s] >= ranks[q]) for q in range(k)]
    a = [sum(1 for s in range(k) if ranks[s] == ranks[q]) for q in range(k)]
    out = []
    for i in range(k):
        omega = delta = 0.0
        for q in range(k):
            if ranks[q] <= ranks[i]:
                p = e[i] / sum_q[q]
                omega += ((1 if q == i else 0) - p) / a[q]
                delta += p * (1 - p) / a[q]
        gamma = math.sqrt(sigma_sq[i]) / c
        omega *= sigma_sq[i] / c
        delta *= gamma * sigma_sq[i] / c ** 2
        mu = ratings[i][0] + omega
        sigma = math.sqrt(sigma_sq[i] * max(1 - delta, PL["kappa"]))
        out.append((mu, sigma))
    return out


# --- The cases ---------------------------------------------------------------

def group_list(seed, groups, games_per_group, win, draw):
    """Group scores drawn from a fixed generator: per game a win with
    probability win/1000, a draw with draw/1000."""
    rng = Lcg(seed)
    scores = []
    for _ in range(groups):
        total = 0.0
        for _ in range(games_per_group):
            r = rng.next(1000)
            total += 1.0 if r < win else 0.5 if r < win + draw else 0.0
        scores.append(total / games_per_group)
    return scores


def cases():
    counts = [(0, 0, 0), (1, 0, 0), (0, 0, 1), (0, 7, 0), (3, 0, 1), (1, 0, 3), (12, 3, 0), (0, 1, 3),
              (5, 3, 2), (30, 40, 30), (100, 80, 60), (60, 80, 100), (200, 50, 10), (1000, 2000, 950),
              (50000, 1000, 49000)]
    count_cases = [{"wins": w, "draws": d, "losses": l, "estimate": from_counts(w, d, l), "los": rounded(los(w, l))}
                   for w, d, l in counts]

    group_inputs = [[], [0.5], [1.0, 1.0, 1.0], [0.0, 0.0], [0.0, 0.5, 1.0],
                    [0.75, 0.5, 1.0, 0.25, 0.5, 0.75], [0.625, 0.5, 0.375, 0.5],
                    group_list(1, 50, 4, 450, 200), group_list(2, 400, 2, 300, 400),
                    group_list(3, 30, 3, 900, 100)]
    group_cases = [{"scores": s, "estimate": from_groups(s)} for s in group_inputs]

    defaults = {"elo0": 0.0, "elo1": 5.0, "alpha": 0.05, "beta": 0.05}
    wide = {"elo0": -10.0, "elo1": 10.0, "alpha": 0.1, "beta": 0.2}
    sprt_inputs = [(defaults, []), (defaults, [0.5]), (defaults, [1.0, 1.0, 1.0]),
                   (defaults, [0.5, 1.0]), (defaults, group_list(4, 1000, 2, 460, 200)),
                   (defaults, group_list(5, 1000, 2, 340, 200)), (defaults, group_list(6, 200, 2, 400, 200)),
                   (wide, group_list(7, 300, 4, 400, 300)), (wide, group_list(8, 300, 4, 330, 300)),
                   (wide, group_list(9, 20, 4, 450, 100))]
    sprt_cases = [{"parameters": p, "scores": s, **sprt(p, s)} for p, s in sprt_inputs]

    s_ = 25 / 3
    pl_inputs = [
        ([(25, s_), (25, s_)], [None, 4]),
        ([(25, s_)] * 4, [None, 3, 5, 3]),
        ([(25, s_)] * 4, [None, None, 2, 7]),
        ([(25, s_)] * 3, [None, None, None]),
        ([(25, s_)] * 3, [6, 6, 6]),
        ([(30, 4), (25, 8.3), (20, 2), (28, 6)], [2, None, 9, 4]),
        ([(40, 1.5), (10, 7), (25, 3), (26, 0.5), (33, 5), (18, 2.5)], [None, 11, 3, 3, None, 1]),
        ([(1000, 3), (-50, 3), (500, 3)], [1, None, 2]),
    ]
    pl_cases = []
    for ratings, fates in pl_inputs:
        ranks = ranks_of(fates)
        after = plackett_luce([(float(m), float(s)) for m, s in ratings], ranks)
        pl_cases.append({"ratings": [[rounded(float(m)), rounded(float(s))] for m, s in ratings], "fates": fates,
                         "ranks": ranks, "after": [[rounded(m), rounded(s)] for m, s in after]})

    # Five players, twelve matches of four seats each, ratings carried over.
    rng = Lcg(10)
    players = 5
    ratings = [(PL["mu"], PL["sigma"])] * players
    matches = []
    for _ in range(12):
        order = list(range(players))
        for i in range(players - 1, 0, -1):
            j = rng.next(i + 1)
            order[i], order[j] = order[j], order[i]
        seats = order[:4]
        fates = [None if rng.next(4) == 0 else 1 + rng.next(20) for _ in seats]
        after = plackett_luce([ratings[p] for p in seats], ranks_of(fates))
        for p, r in zip(seats, after):
            ratings[p] = r
        matches.append({"seats": seats, "fates": fates})
    series = {"players": players, "matches": matches,
              "final": [[rounded(m), rounded(s), rounded(m - 3 * s)] for m, s in ratings]}

    forecast_inputs = [(0.0, 0.0, defaults), (5.0, 0.0, defaults), (2.5, 0.2, defaults), (10.0, 0.3, defaults),
                       (-5.0, 0.3, defaults), (100.0, 0.3, defaults), (400.0, 0.0, defaults),
                       (0.0, 0.3, wide), (3.0, 0.5, wide)]
    forecast_cases = []
    for e, draws, p in forecast_inputs:
        var = game_variance(logistic(e), draws)
        prob, expected = forecast(e, var, p)
        forecast_cases.append({"elo": e, "draw_ratio": draws, "parameters": p, "variance": rounded(var),
                               "probability_h1": rounded(prob), "expected_samples": rounded(expected),
                               "samples_for_error": samples_for_error(e, var)})

    return {"z95": Z95, "counts": count_cases, "groups": group_cases, "sprt": sprt_cases,
            "plackett_luce": pl_cases, "plackett_luce_series": series, "forecasts": forecast_cases}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--output", help="file to write (default: standard output)")
    args = parser.parse_args()
    # One case a line: readable diffs without a line per number.
    def compact(value):
        return json.dumps(value, allow_nan=False, separators=(", ", ": "))

    document = cases()
    entries = []
    for key, value in document.items():
        if isinstance(value, list):
            body = ",\n".join("  " + compact(case) for case in value)
            entries.append(" %s: [\n%s\n ]" % (json.dumps(key), body))
        else:
            entries.append(" %s: %s" % (json.dumps(key), compact(value)))
    text = "{\n" + ",\n".join(entries) + "\n}\n"
    json.loads(text)
    if args.output:
        with open(args.output, "w", encoding="utf-8", newline="\n") as out:
            out.write(text)
    else:
        sys.stdout.write(text)


if __name__ == "__main__":
    main()
