// Update packages (<UPDATE_DATA>): received, checked with the one-block
// AES-128-CBC checksum, unpacked below the install root and scheduled with
// the `at` service.
#pragma once

#include <string>

#include "agent_dispatch.h"

// The key and the initialisation vector as 32 upper-case hexadecimal
// digits: UPDATE_KEY~ and UPDATE_IV~ of the agent's settings file when they
// are there and well formed, else the built-in values. 1.
int Rijndael_Set_Key(char *text);
int Rijndael_Set_IV(char *text);
// The 48-digit checksum of a package with the given key and IV texts; false
// when the package cannot be read or a text is not 32 hexadecimal digits.
bool agent_update_checksum(const char *path, const char *key_hex, const char *iv_hex, std::string &digits);
// 1 when the package's checksum begins with the first 16 characters of the
// text; 0 otherwise.
int Rijndael_Checksum_File(const char *path, const char *checksum);

// Writes all bytes; the count, or -1 (logged).
long sendBytes(const char *log_path, int sock, const char *bytes, long count);

int lib_process_update_request(int sock, const char *log_path, const char *log_dir, const char *request);
int process_update_request(AgentRequest &r);

// At start: a settings file that holds the update key or IV is made 0600.
void agent_update_protect_settings();
