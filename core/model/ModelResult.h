#pragma once

#include <utility>
#include <variant>
#include <vector>

#include "core/model/ModelError.h"

// The outcome of filling one model: the model, or exactly one error (the first failure met).
template <class M>
class ModelResult {
public:
  ModelResult(M model) : state_(std::move(model)) {}           // NOLINT: implicit by design
  ModelResult(ModelError error) : state_(std::move(error)) {}  // NOLINT: implicit by design

  [[nodiscard]] bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // The filled model; only when ok().
  [[nodiscard]] const M& value() const& { return std::get<0>(state_); }
  [[nodiscard]] M& value() & { return std::get<0>(state_); }
  [[nodiscard]] M&& value() && { return std::get<0>(std::move(state_)); }
  [[nodiscard]] const M* operator->() const { return &value(); }

  // The failure; only when !ok().
  [[nodiscard]] const ModelError& error() const { return std::get<1>(state_); }

private:
  std::variant<M, ModelError> state_;
};

// The outcome of filling each element of a reply list: the records that fit, in array order, and one
// error per element that did not (its key path starts with the element's position, "[2]").
template <class M>
struct ModelListResult {
  std::vector<M> models;
  std::vector<ModelError> errors;
};
