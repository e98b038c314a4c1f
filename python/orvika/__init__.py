"""orvika: the program's ground-motion model over numpy arrays and pandas frames.

The same model, preparation and report format as the ``orvika`` program, the
same bits: this package calls the program's own C++ (its batch API, its
scenario reader, its report writer and the report tool's reader), it does not
compute anything again in Python.

The calls most used::

    import orvika
    orvika.spectrum(M=7.0, R_Rup=20.0, R_JB=18.0, R_x=18.0, V_S30=760.0)  # DataFrame
    res = orvika.evaluate(0.2, M, 0, 0, 3, 45, 760, 0, R_Rup, R_JB, R_x)   # numpy broadcasting
    res.PSA, res.status, res.to_frame()
    frame = orvika.evaluate_frame(orvika.read_scenarios("scenarios.txt"))
    orvika.write_report("report.txt", frame)
    orvika.run("scenarios.txt", "report.txt")   # the program's job on one file pair

Each function's docstring tells the rules it follows.
"""

from orvika._evaluate import (
    PERIODS,
    RECORD_COLUMNS,
    REPORT_COLUMNS,
    RESULT_COLUMNS,
    Evaluation,
    Status,
    coefficients,
    evaluate,
)
from orvika._frames import evaluate_frame, spectrum
from orvika._files import read_report, read_scenarios, run, write_report

__all__ = [
    "PERIODS",
    "RECORD_COLUMNS",
    "REPORT_COLUMNS",
    "RESULT_COLUMNS",
    "Evaluation",
    "Status",
    "coefficients",
    "evaluate",
    "evaluate_frame",
    "spectrum",
    "read_scenarios",
    "read_report",
    "write_report",
    "run",
]

from orvika.maps import Distances, Rupture, ground_motion_map, rupture_distances  # noqa: E402
__all__ += ["Distances", "Rupture", "ground_motion_map", "rupture_distances"]
