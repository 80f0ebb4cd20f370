#pragma once

// Every reply model and the mapper that fills them, for callers that use many (the server client and
// the stand-in server).
#include "core/model/AccountModels.h"
#include "core/model/EarnModels.h"
#include "core/model/ModelMapper.h"
#include "core/model/ProductModels.h"
#include "core/model/UserInfo.h"
