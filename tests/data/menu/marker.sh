#!/bin/sh
# A package program for the tests: leaves proof that it ran, and in which folder.
pwd > started.marker.part && mv started.marker.part started.marker
