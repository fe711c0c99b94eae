#pragma once
// Arguments that SoX's effects do not survive, refused before an effect's option parser sees
// them: a number that is not finite (nan, inf, or a value too large for a double) anywhere in
// an argument, and a wrong number of arguments for the effects the program builds itself and
// for tempo.

// True when the effect may be given these arguments (argv without the effect's name).
bool effect_arguments_acceptable(const char* name, int argc, const char* const argv[]);
