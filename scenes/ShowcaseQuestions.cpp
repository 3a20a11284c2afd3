/*
 * Supplies two fixed quiz sets, each in Russian or English according to a flag. The lists are
 * built and returned by value on each call, so a caller may reorder or change its copy without
 * affecting later calls. Within an entry the question comes first, followed by three answers with
 * the right one in front.
 */
#include "scenes/ShowcaseQuestions.h"

namespace scenes {

// Seven questions. The two languages hold the same questions and answers in the same order, so an
// index means the same entry in both; add or move entries in both branches together.
std::vector<quiz::QuestionList> ShowcaseQuestions::Race(bool russian) {
  if (russian) {
    return {
        {"Какая птица не умеет летать?", {"Страус", "Ласточка", "Голубь"}},
        {"Кто быстрее всех бегает на суше?", {"Гепард", "Лошадь", "Заяц"}},
        {"Сколько крыльев у птицы?", {"Два", "Четыре", "Шесть"}},
        {"Какая птица считается символом мира?", {"Голубь", "Ворона", "Сорока"}},
        {"Где зимуют перелётные птицы?", {"В тёплых краях", "В норах", "Под снегом"}},
        {"Из чего птицы строят гнёзда?", {"Из веточек", "Из камней", "Из льда"}},
        {"Кто несёт яйца?", {"Курица", "Кошка", "Корова"}},
    };
  }
  return {
      {"Which bird cannot fly?", {"The ostrich", "The swallow", "The pigeon"}},
      {"Which animal runs fastest on land?", {"The cheetah", "The horse", "The hare"}},
      {"How many wings does a bird have?", {"Two", "Four", "Six"}},
      {"Which bird is a symbol of peace?", {"The dove", "The crow", "The magpie"}},
      {"Where do migrating birds spend the winter?", {"In warm lands", "In burrows", "Under the snow"}},
      {"What do birds build nests from?", {"Twigs", "Stones", "Ice"}},
      {"Who lays eggs?", {"The hen", "The cat", "The cow"}},
  };
}

// Eight questions, paired across the languages in the same way. Two of them depend on the unlock
// thresholds named on the Ravadevo instruction screen: green opens at 100 points, and red comes
// last at 600. If those numbers or their order change, these entries must change too.
std::vector<quiz::QuestionList> ShowcaseQuestions::Practice(bool russian) {
  if (russian) {
    return {
        {"Что кладут на пиццу «Пепперони»?", {"Колбаски пепперони", "Ананасы", "Грибы"}},
        {"В какой печи пекут настоящую пиццу?", {"В дровяной", "В микроволновой", "В тостере"}},
        {"Какой формы обычно бывает пицца?", {"Круглой", "Треугольной", "Кубической"}},
        {"Из чего делают тесто для пиццы?", {"Из муки", "Из риса", "Из картофеля"}},
        {"Какой соус главный в пицце «Маргарита»?", {"Томатный", "Сырный", "Чесночный"}},
        {"Что помогает бегуну прыгать выше?", {"Разбег", "Тяжёлый рюкзак", "Сон"}},
        {"Сколько очков откроет зелёного бегуна?", {"100", "600", "1000"}},
        {"Какой бегун открывается последним?", {"Красный", "Зелёный", "Синий"}},
    };
  }
  return {
      {"What goes on a pepperoni pizza?", {"Pepperoni sausage", "Pineapple", "Mushrooms"}},
      {"Which oven bakes a real pizza?", {"A wood-fired oven", "A microwave", "A toaster"}},
      {"What shape is a pizza usually?", {"Round", "Triangular", "Cubic"}},
      {"What is pizza dough made from?", {"Flour", "Rice", "Potatoes"}},
      {"Which sauce is the heart of a Margherita?", {"Tomato", "Cheese", "Garlic"}},
      {"What helps a runner jump higher?", {"A run-up", "A heavy backpack", "Sleep"}},
      {"How many points unlock the green runner?", {"100", "600", "1000"}},
      {"Which runner is unlocked last?", {"The red one", "The green one", "The blue one"}},
  };
}

}  // namespace scenes
