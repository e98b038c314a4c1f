"""fields_vs_numpy.py [SITES] [REALIZATIONS]: correlated within-event fields
over a list of sites at one period (1 s), by orvika and by a plain numpy
script that does the same with numpy.linalg.cholesky and numpy.random:
the correlation matrix exp(-3h/b), its Cholesky factor, standard normals and
their product with the factor. The figures are the medians of three draws
after the factorisation, and the factorisation once. Run with
PYTHONPATH=build/python /usr/bin/python3 (Debian's numpy, which runs with
the BLAS and LAPACK of /etc/alternatives: libblas.so.3, the reference BLAS
unless OpenBLAS or BLIS is installed)."""

import statistics
import sys
import time

import numpy as np

import orvika


def numpy_fields(east, north, n, seed):
    """The plain script: what a user would write without orvika."""
    h = np.hypot(east[:, None] - east[None, :], north[:, None] - north[None, :])
    b = 22.0 + 3.7 * 1.0
    t0 = time.perf_counter()
    L = np.linalg.cholesky(np.exp(-3.0 * h / b))
    factor = time.perf_counter() - t0
    draws = []
    for k in range(3):
        t0 = time.perf_counter()
        z = np.random.default_rng(seed + k).standard_normal((east.size, n))
        x = L @ z
        draws.append(time.perf_counter() - t0)
    return factor, statistics.median(draws), x


def orvika_fields(east, north, n, seed):
    from orvika import _orvika

    t0 = time.perf_counter()
    f = _orvika.factor_fields(east, north, False, np.array([1.0], dtype=np.float32), False, "cholesky",
                              orvika._orvika.usable_cpus())
    factor = time.perf_counter() - t0
    draws = []
    rupture = orvika.Rupture(east=-10.0, north=50.0, strike=90.0, DIP=60.0, Z_TOR=2.0, length=60.0, width=15.0)
    for k in range(3):
        t0 = time.perf_counter()
        out = _orvika.draw_fields(f, rupture._local(), (7.0, 0.0, 0.0, 0.0, -999.0),
                                  np.array([1.0], dtype=np.float32), np.array([400.0], dtype=np.float32),
                                  seed + k, 0, n, 0.0, orvika._orvika.usable_cpus())
        draws.append(time.perf_counter() - t0)
    return factor, statistics.median(draws), out


def main():
    sites = int(sys.argv[1]) if len(sys.argv) > 1 else 10000
    n = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    rng = np.random.default_rng(7)
    east, north = rng.uniform(0, 100, sites), rng.uniform(0, 100, sites)
    of, od, _ = orvika_fields(east, north, n, 1)
    print(f"orvika: {sites} sites x {n} realizations, factorisation {of:.3f} s, draws (median of 3, "
          f"with the ground motion) {od:.3f} s", flush=True)
    nf, nd, _ = numpy_fields(east, north, n, 1)
    print(f"numpy:  factorisation {nf:.3f} s, draws (median of 3) {nd:.3f} s")
    print(f"ratio: draws {nd / od:.1f}x, factorisation {nf / of:.1f}x")


if __name__ == "__main__":
    main()
