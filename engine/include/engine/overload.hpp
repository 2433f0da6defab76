#pragma once
// One visitor from several lambdas: std::visit(engine::Overload{[](A) {...}, [](B) {...}}, v).

namespace engine {

template <class... F>
struct Overload : F... {
    using F::operator()...;
};
// Spelled out for compilers without aggregate deduction.
template <class... F>
Overload(F...) -> Overload<F...>;

}  // namespace engine
