"""The package's functions and results ship to worker processes; a dask
cluster of two worker processes gives the bits of evaluation in process."""

from __future__ import annotations

import pickle

import numpy as np
import pandas as pd
import pytest

import orvika
from conftest import bits, random_records


def scenario_frame(n: int, seed: int) -> pd.DataFrame:
    return pd.DataFrame(random_records(n, seed), columns=list(orvika.RECORD_COLUMNS))


@pytest.mark.parametrize("function", [orvika.evaluate, orvika.evaluate_frame, orvika.spectrum,
                                      orvika.evaluate_grid,
                                      orvika.read_scenarios, orvika.write_report, orvika.run])
def test_functions_pickle_by_name(function):
    assert pickle.loads(pickle.dumps(function)) is function


def test_an_evaluation_and_its_frame_survive_pickling():
    res = orvika.evaluate(PERIOD=orvika.PERIODS, M=[[5.0], [7.0]], F_RV=0, F_NM=0, Z_TOR=3, DIP=45,
                          V_S30=760, F_VS=0, R_Rup=20, R_JB=18.5, R_x=18.5)
    back = pickle.loads(pickle.dumps(res))
    assert back.shape == res.shape == (2, 24)
    np.testing.assert_array_equal(bits(back.PSA), bits(res.PSA))
    pd.testing.assert_frame_equal(pickle.loads(pickle.dumps(res.to_frame())), res.to_frame())
    assert pickle.loads(pickle.dumps(orvika.Status.cosh_out_of_range)) is orvika.Status.cosh_out_of_range


def test_a_local_cluster_of_two_worker_processes_gives_the_same_bits():
    dd = pytest.importorskip("dask.dataframe")
    distributed = pytest.importorskip("dask.distributed")
    frame = scenario_frame(40_000, seed=5)
    want = orvika.evaluate_frame(frame)
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        assert len(client.scheduler_info()["workers"]) == 2
        scenarios = dd.from_pandas(frame, npartitions=8)
        got = scenarios.map_partitions(orvika.evaluate_frame, threads=1,
                                       meta=orvika.evaluate_frame(frame.iloc[:0])).compute()
    got = got.loc[want.index]
    for name in orvika.RESULT_COLUMNS + ("Z1",):
        np.testing.assert_array_equal(bits(got[name].to_numpy()), bits(want[name].to_numpy()),
                                      err_msg=name)
    assert (got["status"] == want["status"]).all()
