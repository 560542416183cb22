// The yardstick of a whole run: a C++ program that only prints "hello"
// through iostream, built with the same flags as vist.
#include <iostream>

int main() {
  std::cout << "hello\n";
  return 0;
}
