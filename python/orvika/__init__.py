"""orvika: the program's ground-motion model over numpy arrays, pandas frames
and xarray grids.

The same model, preparation and report format as the ``orvika`` program, the
same bits: this package calls the program's own C++ (its batch API, its
scenario reader, its report writer and the report tool's reader), it does not
compute anything again in Python.

The calls most used::

    import orvika
    orvika.spectrum(M=7.0, R_Rup=20.0, R_JB=18.0, R_x=18.0, V_S30=760.0)  # DataFrame
    res = orvika.evaluate(PERIOD=0.2, M=M, F_RV=0, F_NM=0, Z_TOR=3, DIP=45,
                          V_S30=760, F_VS=0, R_Rup=R, R_JB=R, R_x=R)    # broadcasting
    res.PSA, res.status, res.quantile(0.84), res.to_frame()
    frame = orvika.evaluate_frame(orvika.read_scenarios("scenarios.txt"))
    frame[frame.status == orvika.Status.ok]
    orvika.evaluate_grid(PERIOD=orvika.PERIODS[2:], M=[5, 6, 7], V_S30=760,
                         R_Rup=R, R_JB=R, R_x=R)                        # xarray Dataset
    orvika.write_report("report.txt", frame)
    orvika.run("scenarios.txt", "report.txt")   # the program's job on one file pair

Hazard from one fault (help(orvika.hazard))::

    source = orvika.FaultSource(rupture, F_RV=1.0,
                                magnitudes=orvika.TruncatedExponential(5.0, 7.0, b=1.0, rate=0.05))
    curves = orvika.hazard_curves(source, east=e, north=n, PERIOD=[0.2, 1.0],
                                  levels=np.geomspace(1e-3, 3, 40), V_S30=760)   # xarray Dataset
    orvika.uniform_hazard_spectrum(curves, return_period=[475, 2475])
    orvika.deaggregate(source, east=10, north=5, PERIOD=0.2, return_period=2475, V_S30=760)

Units: PERIOD s, Z_TOR and the distances km, V_S30 m/s, Z1 m, DIP degrees,
M magnitude, the flags none; PSA_Ref and PSA g (no unit stated for the
codes -1 and -2), NL0 none, the deviations in natural-log units. Each
function's docstring tells the rules it follows.
"""

from orvika._errors import ScenarioError, ScenarioFileError, ScenarioFileWarning, SitesFileError
from orvika._evaluate import (
    PERIOD_DECIMALS,
    PERIODS,
    REPORT_COLUMNS,
    RESULT_COLUMNS,
    Evaluation,
    coefficients,
    evaluate,
)
from orvika._files import read_report, read_scenarios, run, write_report
from orvika._frames import evaluate_frame, spectrum
from orvika._grid import evaluate_grid
from orvika._inputs import RECORD_COLUMNS
from orvika._status import Status, StatusArray
from orvika._version import __version__

__all__ = [
    "PERIODS",
    "PERIOD_DECIMALS",
    "RECORD_COLUMNS",
    "REPORT_COLUMNS",
    "RESULT_COLUMNS",
    "Evaluation",
    "ScenarioError",
    "ScenarioFileError",
    "ScenarioFileWarning",
    "SitesFileError",
    "Status",
    "StatusArray",
    "coefficients",
    "evaluate",
    "evaluate_frame",
    "evaluate_grid",
    "spectrum",
    "read_scenarios",
    "read_report",
    "write_report",
    "run",
    "__version__",
]

# Shown, and pickled, under the name users call them by.
for _function in (coefficients, evaluate, evaluate_frame, evaluate_grid, spectrum, read_scenarios,
                  read_report, write_report, run):
    _function.__module__ = __name__
del _function

from orvika.maps import (  # noqa: E402
    EARTH_RADIUS_KM,
    Distances,
    Rupture,
    ground_motion_map,
    rupture_distances,
)
from orvika.sites import Sites  # noqa: E402
__all__ += ["EARTH_RADIUS_KM", "Distances", "Rupture", "Sites", "ground_motion_map", "rupture_distances"]

from orvika.fields import (  # noqa: E402
    conditional_spectrum,
    ground_motion_fields,
    period_correlation,
    spatial_correlation,
    within_event_spatial_correlation,
)
__all__ += ["conditional_spectrum", "ground_motion_fields", "period_correlation", "spatial_correlation",
            "within_event_spatial_correlation"]
for _function in (conditional_spectrum, ground_motion_fields, period_correlation, spatial_correlation,
                  within_event_spatial_correlation):
    _function.__module__ = __name__
del _function
from orvika.hazard import (  # noqa: E402
    FaultSource,
    SingleMagnitude,
    Tabulated,
    TruncatedExponential,
    TruncatedNormal,
    deaggregate,
    hazard_curves,
    uniform_hazard_spectrum,
)
# Documented in help(orvika.hazard), which the package's own help names:
# the hazard's classes and functions are the package's, not in its __all__.
for _function in (deaggregate, hazard_curves, uniform_hazard_spectrum):
    _function.__module__ = __name__
for _class in (FaultSource, SingleMagnitude, Tabulated, TruncatedExponential, TruncatedNormal):
    _class.__module__ = __name__
del _function, _class
