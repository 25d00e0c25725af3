// The program's one start-up registration: every service that a lower module
// reaches through a hook and a higher module provides is installed here, in
// one list. Safe to call more than once; tests that need the whole system
// call it instead of installing services one by one.
#pragma once

void VelunorInstallServices();
