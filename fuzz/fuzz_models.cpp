// The reply-model mapper on any JSON. The first byte picks a model, the rest is the payload:
// the mapper fills the model or fails with its own error (code 1, or 5 for no value at all), and a
// filled model written in dictionary form fills again to a model that writes the same dictionary.
// The list reading (fillEach) is held to the same for each element it keeps.
#include "core/model/ReplyModels.h"
#include "fuzz/FuzzCheck.h"
#include "platform/foundation/Json.h"

namespace {

void checkError(const ModelError& error) {
  FUZZ_CHECK(error.domain == QVariant(ModelError::kDomain), error.description);
  FUZZ_CHECK(error.code == ModelError::kInvalidData || error.code == ModelError::kNoInput, error.description);
  FUZZ_CHECK(!error.description.isEmpty(), QStringLiteral("an error without a description"));
}

template <MappedModel M>
void checkWrittenFillsAgain(const M& model) {
  const QVariantMap written = ModelMapper::toMap(model);
  const ModelResult<M> again = ModelMapper::fill<M>(written);
  FUZZ_CHECK(again.ok(),
             again.ok() ? QString() : again.error().description + QStringLiteral(" at ") + again.error().keyPath);
  QString where;
  FUZZ_CHECK(fuzz::sameValue(ModelMapper::toMap(again.value()), written, &where), where);
}

template <MappedModel M>
void fillWriteFill(const QVariant& payload) {
  const ModelResult<M> result = ModelMapper::fill<M>(payload);
  if (!result.ok()) {
    checkError(result.error());
  } else {
    checkWrittenFillsAgain(result.value());
  }
  const ModelListResult<M> list = ModelMapper::fillEach<M>(payload);
  for (const ModelError& error : list.errors) checkError(error);
  for (const M& model : list.models) checkWrittenFillsAgain(model);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const uint8_t pick = in.byte();
  kit::json::ReadOptions fragments;
  fragments.allowFragments = true;
  const QVariant payload = kit::json::parse(in.rest(), nullptr, fragments);
  switch (pick % 8) {
    case 0: fillWriteFill<LoginResponse>(payload); break;
    case 1: fillWriteFill<homeModel>(payload); break;
    case 2: fillWriteFill<UserInfo>(payload); break;
    case 3: fillWriteFill<FlowQueryNewModel>(payload); break;
    case 4: fillWriteFill<TicketListNewModel>(payload); break;
    case 5: fillWriteFill<PlayHomeModel>(payload); break;
    case 6: fillWriteFill<MessageListModel>(payload); break;
    default: fillWriteFill<FlowExchangeDetailModel>(payload); break;
  }
  return 0;
}
