// Diagnostics files left in /var/log/ by earlier runs.
#pragma once

// Removes the *.json files named after the charge-point id and the three
// fixed diagnostics files; missing files are no error.
void removeDiagnosticsFiles();
