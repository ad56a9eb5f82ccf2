"""hamsim-batch: many variants of one building, each run by hamsim, on Dask."""
