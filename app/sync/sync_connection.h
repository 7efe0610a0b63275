#pragma once
// The GitHub repository that sync uses (owner and repository name) lives with the GitHub backend.
#include "sync/backends/github_sync_backend.h"
