#pragma once
// Effect instances of SoX before they reach a chain.

#include <sox.h>

// Creates an instance of the named effect (looked up with find_effect) and passes it the
// arguments; throws vl_error "invaild effect parameters" when there is no such effect, the
// arguments are not acceptable (effect_arguments.h) or its option parser refuses them. A
// refused instance is freed without its kill.
sox_effect_t* create_effect(const char* name, int argc, char* const argv[]);

// Releases an instance that no chain has taken, started or not: the handler's kill first (trim,
// fade and others allocate while parsing their options), then its private data and the instance.
void release_effect(sox_effect_t* effect);

// Adds the instance to the chain (sox_add_effect) and frees what the chain does not keep: on
// success the instance object (the chain holds a copy that owns the private data), or also the
// private data when the effect found nothing to do and SoX left it out. On failure the
// instance is left to the caller. Returns what sox_add_effect returns.
int add_to_chain(sox_effects_chain_t* chain, sox_effect_t* effect, sox_signalinfo_t* running,
                 const sox_signalinfo_t* target);
