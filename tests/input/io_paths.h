// The two builds of the source primitives, run on the same script.
#pragma once

#include <cstdio>
#include <vector>

std::vector<long> RunDefaultPath(FILE *f, bool wide, const std::vector<int> &ops);
std::vector<long> RunPortablePath(FILE *f, bool wide, const std::vector<int> &ops);
