local a = {}
print(#a)
