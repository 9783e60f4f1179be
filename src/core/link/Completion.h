#pragma once
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <functional>

// What runs when a send has ended, bound to the object it serves. As with a Qt connection that
// has a context object, it does nothing once that object is gone: a window closed while its send
// runs is never reached when the send ends. A continuation cannot be made without its context.
class Completion {
public:
    using Fn = std::function<void(const QByteArray& reply, bool ok)>;

    Completion() = default;
    Completion(const QObject* context, Fn fn) : m_context(context), m_fn(std::move(fn)) {
        Q_ASSERT(context || !m_fn);
    }

    // Runs the continuation when its context is still there; false when it did not run.
    bool operator()(const QByteArray& reply, bool ok) const {
        if (!m_fn || !m_context) return false;
        m_fn(reply, ok);
        return true;
    }
    explicit operator bool() const { return bool(m_fn); }
    bool Alive() const { return m_fn && m_context; }

private:
    QPointer<const QObject> m_context;
    Fn m_fn;
};
