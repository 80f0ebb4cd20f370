#pragma once

// The data-plan screens as the rest of the app reaches them: every route they answer.
namespace ProductScreens {

// Registers the usage tree (pushed, and hosted by the shell's right drawer), the top-up entry and centre, the
// package detail, the result page, the bean exchange and its detail, the discount products and
// the data coupons with the routing place.
void registerWithRouting();

}  // namespace ProductScreens
