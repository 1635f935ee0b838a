/* A scope guard for Tarrow's own C++ code (framework, launcher, plugins):
 * header-only, in util/cxx beside the C headers because it is no part of any
 * library's C interface. */
#ifndef TARROW_CXX_SCOPE_GUARD_H
#define TARROW_CXX_SCOPE_GUARD_H

/* Runs undo when the scope is left unless dismissed: for locals that several
 * exits must release. */
namespace tarrow {

template <typename F> class scope_guard {
public:
    explicit scope_guard(F undo) : undo_(undo) {}
    ~scope_guard()
    {
        if (armed_) {
            undo_();
        }
    }
    scope_guard(const scope_guard&) = delete;
    scope_guard& operator=(const scope_guard&) = delete;
    void dismiss() { armed_ = false; }

private:
    F undo_;
    bool armed_ = true;
};

} // namespace tarrow

#endif
