#pragma once

// A holder of one value with listeners. Assigning an equal value does nothing; assigning a
// different value stores it and then calls every listener synchronously, in the order they were
// added.

#include <QColor>

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace vesk {

namespace detail {
struct ListenerList {
    std::map<int, std::function<void()>> listeners; // key order = order of subscription
    int nextId = 0;
};

template <class T> bool sameValue(const T& a, const T& b) {
    return a == b;
}
// Colours compare by their four 8-bit components, whatever colour model they were made in.
inline bool sameValue(const QColor& a, const QColor& b) {
    return a.rgba() == b.rgba();
}
} // namespace detail

// Ends its subscriptions when destroyed (screens hold one for as long as they are open). Safe to
// outlive the observed values.
class Subscription {
public:
    Subscription() = default;
    Subscription(Subscription&&) noexcept = default;
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            reset();
            entries_ = std::move(other.entries_);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }

    void reset() {
        for (auto& [list, id] : entries_)
            if (auto alive = list.lock())
                alive->listeners.erase(id);
        entries_.clear();
    }

    void add(std::weak_ptr<detail::ListenerList> list, int id) {
        entries_.emplace_back(std::move(list), id);
    }

private:
    std::vector<std::pair<std::weak_ptr<detail::ListenerList>, int>> entries_;
};

class ObservableBase {
public:
    virtual ~ObservableBase() = default;

    [[nodiscard]] Subscription subscribe(std::function<void()> listener) {
        Subscription s;
        addTo(s, std::move(listener));
        return s;
    }
    void addTo(Subscription& s, std::function<void()> listener) {
        const int id = list_->nextId++;
        list_->listeners.emplace(id, std::move(listener));
        s.add(list_, id);
    }

protected:
    void notify() {
        // A listener may subscribe or unsubscribe while we call: work on a snapshot, and skip
        // listeners that were removed meanwhile.
        const auto list = list_;
        std::vector<int> ids;
        ids.reserve(list->listeners.size());
        for (const auto& entry : list->listeners)
            ids.push_back(entry.first);
        for (int id : ids) {
            auto it = list->listeners.find(id);
            if (it == list->listeners.end())
                continue;
            auto callback = it->second;
            callback();
        }
    }

private:
    std::shared_ptr<detail::ListenerList> list_ = std::make_shared<detail::ListenerList>();
};

template <class T> class Observable : public ObservableBase {
public:
    explicit Observable(T initial) : value_(std::move(initial)) {}
    const T& value() const { return value_; }
    void setValue(const T& value) {
        if (detail::sameValue(value_, value))
            return;
        value_ = value;
        notify();
    }

private:
    T value_;
};

// One subscription to several values: the listener runs once for each change of any of them.
[[nodiscard]] inline Subscription subscribeAll(std::initializer_list<ObservableBase*> values,
                                               const std::function<void()>& listener) {
    Subscription s;
    for (auto* value : values)
        value->addTo(s, listener);
    return s;
}

} // namespace vesk
