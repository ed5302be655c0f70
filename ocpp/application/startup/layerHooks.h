// The functions the lower layers call up through: the link's hooks, the frame
// parser's dispatcher and answer router, the ChangeConfiguration answer of the
// configuration change, the card rules of the Authorize answer and the
// charging stop of a refused or unanswered StartTransaction.
#pragma once

// Registers them all; main runs it before the session thread starts.
void connectLayers();
