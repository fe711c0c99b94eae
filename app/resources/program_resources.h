#pragma once
// The program's own resources: the files of app/pages/, embedded at build time and found by
// name and type without regard to case. Nothing else is ever loaded: no files, no network.

#include "app/resources/resource_url.h"

// The bytes of the embedded resource; nothing when the program has none of that name and type.
std::optional<std::string> find_embedded_resource(const resource_id& id);

// The bytes of one of the program's resources: the embedded one, or what the lookup put in
// place by replace_program_resources answers.
std::optional<std::string> find_program_resource(const resource_id& id);

// Answers a page's URL from the program's resources (see load_resource_url).
std::optional<std::string> load_program_url(const std::string& url);

// For tests: puts a lookup in place of the embedded resources (a spy or other pages); an
// empty function restores them.
void replace_program_resources(resource_lookup lookup);
