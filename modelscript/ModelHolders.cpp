#include "modelscript/ModelHolders.hpp"

using namespace KorvaneLib;

LODObjectRef::LODObjectRef() : _object(new LODObject(0.0f)), _owns(true) {}

LODObjectRef::LODObjectRef(const LODObjectRef &src) : RefCount(), _object(new LODObject(*src._object)), _owns(true)
{
}

LODObjectRef::~LODObjectRef()
{
  // Tokens may outlive the holder only in values that no longer hold it; ended, they
  // never name a freed level.
  EndAllLevels();
  if (_owns) delete _object;
}

int LODObjectRef::IndexOf(const ObjectData *level) const
{
  if (!level) return -1;
  for (int i = 0; i < _object->NLevels(); ++i)
    if (_object->Level(i) == level) return i;
  return -1;
}

void LODObjectRef::DropGoneLevels()
{
  for (int i = _tokens.Size() - 1; i >= 0; --i)
    if (IndexOf(_tokens[i]->_level) < 0)
    {
      _tokens[i]->_level = nullptr;
      _tokens.Delete(i);
    }
}

LevelToken *LODObjectRef::TokenOf(ObjectData *level)
{
  if (IndexOf(level) < 0) return nullptr;
  DropGoneLevels();
  for (const Ref<LevelToken> &token : _tokens)
    if (token->_level == level) return token.GetRef();
  _tokens.Add(Ref<LevelToken>(new LevelToken(level)));
  return _tokens[_tokens.Size() - 1].GetRef();
}

ObjectData *LODObjectRef::LiveLevel(LevelToken *token)
{
  if (!token || token->IsEnded()) return nullptr;
  if (IndexOf(token->_level) < 0)
  {
    // The level left by a way that did not say so: it is gone all the same.
    DropGoneLevels();
    return nullptr;
  }
  return token->_level;
}

void LODObjectRef::EndLevel(const ObjectData *level)
{
  for (int i = _tokens.Size() - 1; i >= 0; --i)
    if (_tokens[i]->_level == level)
    {
      _tokens[i]->_level = nullptr;
      _tokens.Delete(i);
    }
}

void LODObjectRef::EndAllLevels()
{
  for (Ref<LevelToken> &token : _tokens) token->_level = nullptr;
  _tokens.Clear();
}

void LODObjectRef::ReplaceModel(LODObject *model)
{
  EndAllLevels();
  if (_owns) delete _object;
  _object = model;
  _owns = true;
}
