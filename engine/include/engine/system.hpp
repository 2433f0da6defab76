#pragma once
// Systems: plain functions whose parameter types say what they read and write. Each parameter
// type P has a `SystemParam<P>` that keeps its per-system state and builds the argument when
// the system runs; the ones offered here are
//   Res<T>        read a resource (T must exist), with is_changed()/is_added()
//   ResMut<T>     write a resource; marks a change only through write(), mark_changed()
//                 or set_if_neq(): reading or writing through -> and * marks nothing
//   Local<T>      state owned by this one system, kept between runs (T default-constructed)
//   World&        the whole world, for the rare system that needs it
//   a bundle      any aggregate with `using Params = engine::Params<P...>;` whose members are
//                 those parameters in that order, for parameter groups shared by systems
// and, from their own headers, Query<...>, Commands, MessageReader<T> and MessageWriter<T>.
// A function returning bool can serve as a run condition.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/world.hpp"

namespace engine {

namespace detail {
inline constexpr std::size_t kCommandAlign = alignof(std::max_align_t);
static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= kCommandAlign, "blocks from new[] hold any record");
constexpr std::size_t command_round_up(std::size_t n) { return (n + kCommandAlign - 1) / kCommandAlign * kCommandAlign; }
}  // namespace detail

// Deferred changes to the world, applied in the order they were recorded. Commands live in
// blocks kept between applies, so recording one allocates nothing once the blocks exist (a
// full screen rebuild records thousands).
class CommandQueue {
public:
    CommandQueue() = default;
    CommandQueue(const CommandQueue&) = delete;
    CommandQueue& operator=(const CommandQueue&) = delete;
    ~CommandQueue() { clear(); }

    template <class F>
    void push(F&& command) {
        using C = std::decay_t<F>;
        static_assert(alignof(C) <= kAlign, "commands are not over-aligned");
        static_assert(std::is_invocable_v<C&, World&>, "a command takes the world");
        Record* record = allocate(kRecordSize + round_up(sizeof(C)));
        ::new (payload(record)) C(std::forward<F>(command));
        record->run = [](void* self, World& world) { (*static_cast<C*>(self))(world); };
        record->drop = [](void* self) { static_cast<C*>(self)->~C(); };
    }
    bool empty() const { return count_ == 0; }
    // Commands recorded while applying (by a command that records more) run too, in order.
    void apply(World& world);

private:
    static constexpr std::size_t kAlign = detail::kCommandAlign;
    static constexpr std::size_t kBlockSize = 64 * 1024;
    static constexpr std::size_t round_up(std::size_t n) { return detail::command_round_up(n); }
    struct Record {
        void (*run)(void*, World&) = nullptr;  // null once run
        void (*drop)(void*) = nullptr;         // null once dropped
        std::size_t size = 0;                  // bytes to the next record
    };
    static constexpr std::size_t kRecordSize = detail::command_round_up(sizeof(Record));
    static void* payload(Record* record) { return reinterpret_cast<std::byte*>(record) + kRecordSize; }
    struct Block {
        std::unique_ptr<std::byte[]> bytes;
        std::size_t capacity = 0, used = 0;
    };
    Record* allocate(std::size_t size);
    void clear();

    std::vector<Block> blocks_;  // [0, current_] in use, the rest empty and kept for reuse
    std::size_t current_ = 0;
    std::size_t count_ = 0;
};

// What a parameter sees of the run it belongs to.
struct SystemContext {
    World& world;
    Tick last_run;  // the tick of this system's previous run, 0 before its first
    Tick this_run;  // the tick its writes are stamped with
    CommandQueue& commands;
};

// Specialised for every parameter type: `State` (default-constructible, kept per system)
// and `static P fetch(State&, SystemContext&)`.
template <class P>
struct SystemParam;

template <class P>
concept SystemParamType = requires { typename SystemParam<P>::State; };

template <class T>
class Res {
public:
    Res(const T* value, const ChangeTicks* ticks, Tick last_run)
        : value_(value), ticks_(ticks), last_run_(last_run) {}
    const T& operator*() const { return *value_; }
    const T* operator->() const { return value_; }
    const T& get() const { return *value_; }
    bool is_added() const { return ticks_->is_added(last_run_); }
    bool is_changed() const { return ticks_->is_changed(last_run_); }

private:
    const T* value_;
    const ChangeTicks* ticks_;
    Tick last_run_;
};

// Mutable resource access. Going through -> or * marks nothing: write through write(), call
// mark_changed() after a real change, or use set_if_neq().
template <class T>
class ResMut : public Mut<T> {
public:
    using Mut<T>::Mut;
};

template <class T>
class Local {
public:
    explicit Local(T* value) : value_(value) {}
    T& operator*() const { return *value_; }
    T* operator->() const { return value_; }
    T& get() const { return *value_; }

private:
    T* value_;
};

template <class... Ps>
struct Params {};

template <class T>
struct SystemParam<Res<T>> {
    struct State {};
    static Res<T> fetch(State&, SystemContext& context) {
        auto& box = context.world.required_resource<T>();
        return Res<T>(&box.value, &box.ticks, context.last_run);
    }
};

template <class T>
struct SystemParam<ResMut<T>> {
    struct State {};
    static ResMut<T> fetch(State&, SystemContext& context) {
        auto& box = context.world.required_resource<T>();
        return ResMut<T>(&box.value, &box.ticks, context.last_run, context.this_run);
    }
};

template <class T>
struct SystemParam<Local<T>> {
    using State = T;
    static Local<T> fetch(State& state, SystemContext&) { return Local<T>(&state); }
};

template <>
struct SystemParam<World&> {
    struct State {};
    static World& fetch(State&, SystemContext& context) { return context.world; }
};

namespace detail {
template <class B>
struct BundleParams;
template <class... Ps>
struct BundleParams<Params<Ps...>> {
    using State = std::tuple<typename SystemParam<Ps>::State...>;
    template <class B, std::size_t... I>
    static B fetch(State& state, SystemContext& context, std::index_sequence<I...>) {
        // Braced initialisation fetches the members in order.
        return B{SystemParam<Ps>::fetch(std::get<I>(state), context)...};
    }
};
}  // namespace detail

template <class B>
    requires requires { typename B::Params; }
struct SystemParam<B> {
    using Inner = detail::BundleParams<typename B::Params>;
    using State = typename Inner::State;
    static B fetch(State& state, SystemContext& context) {
        return Inner::template fetch<B>(state, context,
                                        std::make_index_sequence<std::tuple_size_v<State>>{});
    }
};

// How a system is named in ordering: the function it was made from, or a given name.
struct SystemLabel {
    std::uintptr_t function = 0;
    std::string name;

    template <class R, class... A>
    SystemLabel(R (*f)(A...)) : function(reinterpret_cast<std::uintptr_t>(f)) {}  // NOLINT
    SystemLabel(std::string_view n) : name(n) {}                                  // NOLINT
    SystemLabel(const char* n) : name(n) {}                                       // NOLINT
    SystemLabel() = default;
};

class SystemBase {
public:
    virtual ~SystemBase() = default;
    // Runs the system, then applies its commands. Returns the condition's answer, or true.
    bool run(World& world);

    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    std::uintptr_t function() const { return function_; }
    bool answers_to(const SystemLabel& label) const {
        return (label.function != 0 && label.function == function_) ||
               (!label.name.empty() && label.name == name_);
    }
    Tick last_run() const { return last_run_; }

protected:
    virtual bool call(SystemContext& context) = 0;
    std::uintptr_t function_ = 0;

private:
    Tick last_run_ = 0;
    CommandQueue commands_;
    std::string name_;
};

namespace detail {
template <class F>
struct Signature : Signature<decltype(&std::remove_cvref_t<F>::operator())> {};
template <class R, class... A>
struct Signature<R (*)(A...)> {
    using Result = R;
    using Args = std::tuple<A...>;
};
template <class R, class... A>
struct Signature<R(A...)> : Signature<R (*)(A...)> {};
template <class C, class R, class... A>
struct Signature<R (C::*)(A...) const> : Signature<R (*)(A...)> {};
template <class C, class R, class... A>
struct Signature<R (C::*)(A...)> : Signature<R (*)(A...)> {};

// World& stays a reference; every other parameter is taken by value.
template <class A>
using ParamKey = std::conditional_t<std::is_same_v<std::remove_cvref_t<A>, World>, World&,
                                    std::remove_cvref_t<A>>;

template <class F, class Args>
class FunctionSystem;
template <class F, class... A>
class FunctionSystem<F, std::tuple<A...>> final : public SystemBase {
public:
    static_assert((SystemParamType<ParamKey<A>> && ...),
                  "every system parameter needs a SystemParam specialisation");
    explicit FunctionSystem(F f) : f_(std::move(f)) {
        if constexpr (std::is_pointer_v<F>) function_ = reinterpret_cast<std::uintptr_t>(f_);
    }

protected:
    bool call(SystemContext& context) override {
        return invoke(context, std::index_sequence_for<A...>{});
    }

private:
    template <std::size_t... I>
    bool invoke(SystemContext& context, std::index_sequence<I...>) {
        using R = std::invoke_result_t<F&, A...>;
        if constexpr (std::is_void_v<R>) {
            std::invoke(f_, SystemParam<ParamKey<A>>::fetch(std::get<I>(states_), context)...);
            return true;
        } else {
            return static_cast<bool>(std::invoke(
                f_, SystemParam<ParamKey<A>>::fetch(std::get<I>(states_), context)...));
        }
    }

    F f_;
    std::tuple<typename SystemParam<ParamKey<A>>::State...> states_;
};
}  // namespace detail

// Turns a function or lambda into a system object.
template <class F>
std::unique_ptr<SystemBase> make_system(F&& f) {
    using Fn = std::conditional_t<std::is_function_v<std::remove_cvref_t<F>>,
                                  std::add_pointer_t<std::remove_cvref_t<F>>,
                                  std::remove_cvref_t<F>>;
    using Args = typename detail::Signature<Fn>::Args;
    return std::make_unique<detail::FunctionSystem<Fn, Args>>(Fn(std::forward<F>(f)));
}

// Runs a function once as a fresh system against the world (tests and tools); returns the
// condition's answer, or true.
template <class F>
bool run_once(World& world, F&& f) {
    return make_system(std::forward<F>(f))->run(world);
}

}  // namespace engine
