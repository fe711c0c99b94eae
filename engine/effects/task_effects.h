#pragma once
// The two effects of the program at the ends of every task's chain: "input" pulls samples from
// the task's source, "output" pushes them into its sink. Both run on the task thread inside the
// flow. Their instances hold a plain pointer to the source or sink, which the task session
// keeps alive until the chain is deleted. They are not findable by name.

#include <sox.h>

class BaseSource;
class FileSink;

const sox_effect_handler_t* input_effect_fn();
const sox_effect_handler_t* output_effect_fn();

// New instances that point to the source or sink.
sox_effect_t* create_input_effect(BaseSource& source);
sox_effect_t* create_output_effect(FileSink& sink);
