#pragma once
// A test that asserts on what the whole process holds (the libraries it
// has loaded, ...) sees only its own doing in a fresh process of its
// program: in a run of the whole program the tests before it, in any order,
// have left their traces there.
namespace testenv {

// Called first in such a test. In the program's own run it runs this test
// alone in a new process of the program, reports that run's failures as
// its own and gives true: the test then returns. In the new process it
// gives false, and the test goes on with its body.
[[nodiscard]] bool RanInFreshProcess();

}  // namespace testenv
