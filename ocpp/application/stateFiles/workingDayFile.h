// currentWorkingDay.json: written by no program of ours; only logged.
#pragma once

void readCurrentWorkingDay();
