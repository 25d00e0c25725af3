#include "platform/plat_array.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

template <class T, class A>
std::vector<T> Items(const CArray<T, A>& a) {
  return std::vector<T>(a.GetData(), a.GetData() + a.GetSize());
}

TEST(PlatArray, AddInsertRemoveAndGrow) {
  CArray<int, int> a;
  EXPECT_TRUE(a.IsEmpty());
  EXPECT_EQ(a.Add(1), 0);
  EXPECT_EQ(a.Add(2), 1);
  a.InsertAt(1, 9, 2);
  EXPECT_EQ(Items(a), (std::vector<int>{1, 9, 9, 2}));
  a.RemoveAt(0, 2);
  EXPECT_EQ(Items(a), (std::vector<int>{9, 2}));
  a.SetAtGrow(4, 7);
  EXPECT_EQ(Items(a), (std::vector<int>{9, 2, 0, 0, 7}));
  a.InsertAt(7, 5);  // past the end: zeros, then the element
  EXPECT_EQ(Items(a), (std::vector<int>{9, 2, 0, 0, 7, 0, 0, 5}));
  EXPECT_EQ(a.GetUpperBound(), 7);
  a.SetSize(2, 32);
  EXPECT_EQ(Items(a), (std::vector<int>{9, 2}));
  EXPECT_EQ(a.GetGrowBy(), 32);
  a[1] = 3;
  EXPECT_EQ(a.GetAt(1), 3);
  a.Add(a[0]);  // an element of the array itself
  EXPECT_EQ(Items(a), (std::vector<int>{9, 3, 9}));
  a.RemoveAll();
  EXPECT_EQ(a.GetSize(), 0);
}

TEST(PlatArray, CopyAppendAndInsertArray) {
  CArray<std::string> a, b;
  a.Add("x");
  a.Add("y");
  b.Copy(a);
  b.Append(a);
  b.Append(b);
  EXPECT_EQ(Items(b), (std::vector<std::string>{"x", "y", "x", "y", "x", "y", "x", "y"}));
  CArray<std::string> c;
  c.Add("a");
  c.Add("b");
  c.InsertAt(1, &a);
  EXPECT_EQ(Items(c), (std::vector<std::string>{"a", "x", "y", "b"}));
}

}  // namespace
