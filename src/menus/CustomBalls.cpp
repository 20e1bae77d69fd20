/*
 * Counts the package's resources anew at each call.
 */
#include "menus/CustomBalls.h"

int CustomBall_Count() {
    if (!LoadPackageDirectory(kCustomBallPackage)) return 0;
    const int count = GetPackageResourceCount(kCustomBallPackage);
    // A negative count also gives 0.
    return count > 0 ? count : 0;
}

bool CustomBall_Offered() {
    return CustomBall_Count() > 0;
}
