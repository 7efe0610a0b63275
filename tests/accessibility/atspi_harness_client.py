#!/usr/bin/python3
"""The harness's own check (atspi_harness_test.cpp): a key the planner takes, then a wait for an
element that never shows, which must fail the walk."""
import atspi_support as at


def check(s):
    s.keys("ctrl+2")
    at.log("ok the planner took ctrl+2")
    s.wait_for_element(name=s.manifest["absent"], seconds=3)


if __name__ == "__main__":
    at.main(check)
