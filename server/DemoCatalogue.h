#pragma once

#include <QtGlobal>

class ServerStore;

// The small demo catalogue the server starts with (advertisements, packages, offers, share campaigns and
// ways, play tasks, group messages) and what every new user is given (a plan, coupons, welcome messages).
namespace DemoCatalogue {

// Fills an empty database; runs once per database file.
void populate(ServerStore& store);
// Gives a user just made their plan, coupons, messages and renewal reward.
void populateUser(ServerStore& store, qint64 userId);

// The data-plan screens' part of each (DemoCatalogueDataPlan.cpp): run at the end of the two above.
void populateDataPlan(ServerStore& store);
void populateDataPlanUser(ServerStore& store, qint64 userId);

}  // namespace DemoCatalogue
