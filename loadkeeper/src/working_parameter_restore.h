#pragma once

// At the master's first tick: the vehicles of a run that ended less than
// 180 s ago get their rows back; the file then starts clean.
void get_previous_working_parameters_function();
// Every minute: the file's time stamps move to now, so that a restart soon
// after finds them fresh.
void periodic_file_timestamp_update_function();
