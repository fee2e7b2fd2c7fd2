#!/usr/bin/env bash
# Placeholder until the benchmarks land.
exit 0
