// Umbrella header of the EC assembler library: everything its public operations take, return or throw.
#pragma once

#include "binary.h"
#include "binary_file.h"
#include "error_core.h"
#include "instructions.h"
#include "interpreter.h"
#include "program.h"
#include "semantic_diff.h"
