// What the pack tells at the end: the counts of pictures turned, converted,
// reduced and skipped, the show's size and what the pictures shrank to.
#pragma once

#include "packer.h"

// Adds up what preparing the pictures did, and warns about a picture that
// needs much memory each time it is shown.
void CountAndWarn(Packer* p);

// The summary line on standard error, unless --quiet.
void PrintSummary(const Packer& p);
