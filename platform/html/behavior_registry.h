#pragma once
// Page behaviors by exact name: a factory that makes one handler per element, or one handler
// shared by every element that names it. A view asks the registry through its behavior
// handler; names nobody registered fall back to the layer's built-in widgets.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/html/events.h"
#include "platform/html/view.h"

namespace html {

class behavior_registry {
public:
    using factory = std::function<std::shared_ptr<event_handler>(const element&)>;

    void add(const std::string& name, factory make) { m_factories[name] = std::move(make); }
    void add_shared(const std::string& name, std::shared_ptr<event_handler> shared) {
        m_factories[name] = [shared](const element&) { return shared; };
    }
    // The handler for the element, or null when the name is not registered.
    std::shared_ptr<event_handler> create(const element& el, const std::string& name) const {
        auto found = m_factories.find(name);
        return found == m_factories.end() ? nullptr : found->second(el);
    }
    // A behavior handler for view::set_behavior_handler; the registry must outlive the view.
    view::behavior_handler handler() const {
        return [this](const element& el, const std::string& name) { return create(el, name); };
    }

private:
    std::map<std::string, factory> m_factories;
};

}  // namespace html
